// Renders a skin to a PNG without a display:
//   skinshot SKIN.xml OUT.png [--scale S] [--demo] [--state NAME=K]... [--hide PREFIX,...]
//            [--crop X,Y,W,H] [--focus NAME]
// Every object of the main surface is shown; --demo also fills meters, knobs, displays, lamps
// and the equaliser graph with sample values so that the picture shows the drawing of live
// controls. --state sets the state of the named buttons, lamps, check boxes and displays (a
// lit navigation button, an alert display); --hide hides the objects whose names begin with
// one of the prefixes (the other screens that share the screen area); --crop keeps a part of
// the surface (bench coordinates), to look at details of a scaled picture; --focus marks an
// object as the bench's focus, as a click or an encoder does.
#include "tcBench.h"
#include "tcBenchAllObjects.h"
#include "tcGuiButton.h"
#include "tcGuiDisplay.h"
#include "tcGuiEqGraph.h"
#include "tcGuiKnob.h"
#include "tcGuiMeter.h"
#include "tcGuiMeterDynRange.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void fill_demo(tcBench& bench) {
    int n = 0;
    for (tcGuiObject* o : bench.objects()) {
        ++n;
        switch (o->type()) {
        case GUI_METER: {
            auto* m = static_cast<tcGuiMeter*>(o);
            m->slot_coproc_connect(true);
            std::vector<uint8_t> lv(size_t(m->capacity())), pk(lv.size()), ov(lv.size(), 0);
            for (size_t ch = 0; ch < lv.size(); ++ch) {
                const double phase = std::sin(n * 0.7 + double(ch) * 0.9);
                const int base = tcGuiMeter::is_gr(m->style()) ? 230 : 190;
                lv[ch] = uint8_t(qBound(0, int(base + 40 * phase), 255));
                pk[ch] = uint8_t(
                    qBound(0, int(lv[ch]) + (tcGuiMeter::is_gr(m->style()) ? -12 : 14), 255));
            }
            m->set_levels(lv.data(), pk.data(), ov.data());
            break;
        }
        case GUI_DRMETER: {
            auto* d = static_cast<tcGuiMeterDynRange*>(o);
            d->slot_coproc_connect(true);
            const uint8_t il[2] = {150, 146}, ip[2] = {196, 190}, ol[2] = {200, 198},
                          op[2] = {226, 222};
            for (int i = 0; i < 40; ++i)
                d->set_meter_level(1, il, ip, ol, op);
            break;
        }
        case GUI_KNOB: {
            auto* k = static_cast<tcGuiKnob*>(o);
            k->set_range(0, 100);
            k->set_value((n * 37) % 101);
            break;
        }
        case GUI_DISPLAY: {
            char text[16];
            std::snprintf(text, sizeof text, "%+.1f", ((n * 53) % 240 - 120) / 10.0);
            static_cast<tcGuiDisplay*>(o)->set_text(text);
            break;
        }
        case GUI_LAMP:
            // Every state of a row of lamps shows side by side.
            static_cast<tcGuiStated*>(o)->set_state(n % 3);
            break;
        case GUI_EQGRAPH: {
            auto* g = static_cast<tcGuiEqGraph*>(o);
            g->set_shelf(0, 60, 4, true, false);
            g->set_bell(1, 400, 1.0f, -3, true, false);
            g->set_bell(2, 3000, 0.8f, 5, true, false);
            g->set_shelf(1, 12000, 2, true, false);
            g->set_sum(true);
            g->select(2);
            break;
        }
        default:
            break;
        }
    }
}

// NAME=K: the state of every stated object or display of that name.
bool apply_state(tcBench& bench, const char* arg) {
    const QString a = QString::fromLocal8Bit(arg);
    const int eq = a.lastIndexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const int k = a.mid(eq + 1).toInt();
    bool found = false;
    for (tcGuiObject* o : bench.find_objects(a.left(eq))) {
        found = true;
        if (o->type() == GUI_DISPLAY)
            static_cast<tcGuiDisplay*>(o)->set_display_state(k);
        else if (o->type() == GUI_BUTTON || o->type() == GUI_LAMP || o->type() == GUI_CHECKBOX)
            static_cast<tcGuiStated*>(o)->set_state(k);
    }
    return found;
}

void hide_prefixes(tcBench& bench, const char* arg) {
    const QStringList prefixes = QString::fromLocal8Bit(arg).split(QLatin1Char(','));
    for (tcGuiObject* o : bench.objects()) {
        for (const QString& p : prefixes) {
            if (!p.isEmpty() && o->name().startsWith(p))
                o->hide();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: skinshot SKIN.xml OUT.png [--scale S] [--demo] "
                     "[--state NAME=K]... [--hide PREFIX,...] [--crop X,Y,W,H] [--focus NAME]\n");
        return 2;
    }
    double scale = 1.0;
    bool demo = false;
    std::vector<const char*> states, hides;
    QRect crop;
    const char* focus = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--demo") == 0)
            demo = true;
        else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc)
            states.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--hide") == 0 && i + 1 < argc)
            hides.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--focus") == 0 && i + 1 < argc)
            focus = argv[++i];
        else if (std::strcmp(argv[i], "--crop") == 0 && i + 1 < argc) {
            const QStringList v = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
            if (v.size() == 4)
                crop = QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        }
    }
    tcGuiMeter::set_max_chans(31);
    tcBench bench;
    bench.set_log_path(QString());
    bench.set_skin_path(QString::fromLocal8Bit(argv[1]));
    if (bench.load() != 0) {
        std::fprintf(stderr, "skinshot: the skin did not load\n");
        return 1;
    }
    bench.set_scale(scale, scale);
    tcBenchAllObjects all(bench);
    if (demo)
        fill_demo(bench);
    for (const char* h : hides)
        hide_prefixes(bench, h);
    if (focus) {
        if (tcGuiObject* o = bench.find_object(QString::fromLocal8Bit(focus)))
            bench.set_focus_object(o);
        else
            std::fprintf(stderr, "skinshot: no object for --focus %s\n", focus);
    }
    for (const char* st : states) {
        if (!apply_state(bench, st))
            std::fprintf(stderr, "skinshot: no object for --state %s\n", st);
    }
    QImage img(bench.scaled_size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    bench.paint(p, QRect(QPoint(0, 0), bench.bench_size()));
    p.end();
    if (!crop.isEmpty()) {
        img = img.copy(QRect(int(crop.x() * scale), int(crop.y() * scale),
                             int(crop.width() * scale), int(crop.height() * scale)));
    }
    if (!img.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "skinshot: could not write %s\n", argv[2]);
        return 1;
    }
    std::printf("skinshot: %dx%d written to %s\n", img.width(), img.height(), argv[2]);
    return 0;
}
