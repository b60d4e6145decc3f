/*
 * Runs skin dialogs as modal windows over the bench. show_dialog() looks up the declaration, lets
 * create() choose the class, calls setup() to bind the controls and then exec(), which blocks
 * until the window closes. The widget keeps no dialog logic: it paints through paint_dialog() and
 * turns mouse positions into bench coordinates for the bench's pointer functions. Subclass
 * callbacks end the run through accept() or reject(), which act only while exec() has a widget
 * set.
 */
#include "tcGuiDialog.h"

#include "tcGuiDialog_rds_pidgen.h"
#include "tcGuiDialog_sched.h"
#include "tcGuiDialog_set_time.h"

#include "tcGQGuiWidget.h"
#include "tcGuiObject.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

// The modal widget of a running skin dialog: draws the dialog's frame, title and objects and
// passes input on to the bench in bench coordinates.
class tcGuiDialogWidget : public QDialog {
public:
    tcGuiDialogWidget(tcGuiDialog& dialog, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_dialog(dialog) {
        setAttribute(Qt::WA_TranslucentBackground, true);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        const tcBench& b = dialog.bench();
        // Adding 0.5 and truncating rounds non-negative values to the nearest pixel: x = 101 at
        // scale 0.5 is 50.5, which becomes 51.
        const QRect r = dialog.dialog().rect;
        // Each coordinate scaled and rounded on its own, as the bench does.
        const QRect scaled(int(r.x() * b.scale_x() + 0.5), int(r.y() * b.scale_y() + 0.5),
                           int(r.width() * b.scale_x() + 0.5), int(r.height() * b.scale_y() + 0.5));
        setFixedSize(scaled.size());
        // The dialog is a top-level window, so move() needs screen coordinates; without a parent
        // the scaled bench position is used directly.
        move(parent ? parent->mapToGlobal(scaled.topLeft()) : scaled.topLeft());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const tcBench& b = m_dialog.bench();
        // Scale comes before translate so that the offset counts in bench units. With the dialog
        // at (100, 50) and scale 2, bench point (110, 60) lands on widget pixel (20, 20).
        p.scale(b.scale_x(), b.scale_y());
        const tsSkinDialog& d = m_dialog.dialog();
        p.translate(-d.rect.topLeft());
        m_dialog.paint_dialog(p, d.rect);
    }
    // Rounded as the bench widget rounds, so a point maps to the same object in both.
    QPoint to_bench(const QPoint& pt) const {
        return m_dialog.dialog().rect.topLeft() + m_dialog.bench().to_bench(pt);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // Remembered for wheelEvent(), which passes it to wheel_step().
        m_left_down = true;
        const QPoint bp = to_bench(e->pos());
        m_dialog.bench().pointer_press(bp.x(), bp.y(),
                                       tcGQGuiWidget::modifier_flags(e->modifiers()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint bp = to_bench(e->pos());
        m_dialog.bench().pointer_move(bp.x(), bp.y(),
                                      tcGQGuiWidget::modifier_flags(e->modifiers()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        m_left_down = false;
        const QPoint bp = to_bench(e->pos());
        m_dialog.bench().pointer_release(bp.x(), bp.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint bp = to_bench(e->pos());
        m_dialog.bench().pointer_double_click(bp.x(), bp.y());
    }
    // As on the main bench: one step per event whatever its angle, none while dragging.
    void wheelEvent(QWheelEvent* e) override {
        const int steps = tcGQGuiWidget::wheel_step(e, m_left_down);
        if (steps)
            m_dialog.bench().pointer_wheel(steps, tcGQGuiWidget::modifier_flags(e->modifiers()));
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int k = tcGQGuiWidget::bench_key(e->key());
        tcBench& b = m_dialog.bench();
        // A negative code means the key has no bench meaning. object_key() gets the key first, and
        // key_press() runs only if that declined; its 0 counts as handled.
        if (k >= 0 && (b.object_key(k) || b.key_press(k) == 0))
            return;
        QDialog::keyPressEvent(e); // Escape rejects
    }

private:
    tcGuiDialog& m_dialog;
    bool m_left_down = false;
};

// Only a reference to the skin dialog is kept, so the declaration must outlive this object.
tcGuiDialog::tcGuiDialog(tcAP3Bench& bench, const tsSkinDialog& dialog, const tsScreenContext& ctx)
    : tcGUIBenchObject(bench, dialog.name, ctx), m_dialog(dialog) {}

tcGuiDialog::~tcGuiDialog() = default;

// Names match exactly, including case. The returned object is not bound yet: setup() must run
// before exec().
std::unique_ptr<tcGuiDialog> tcGuiDialog::create(tcAP3Bench& bench, const tsSkinDialog& dialog,
                                                 const tsScreenContext& ctx) {
    const QString& n = dialog.name;
    if (n == QLatin1String("network"))
        return std::make_unique<tcGuiDialog_network>(bench, dialog, ctx);
    if (n == QLatin1String("rds_pidgen"))
        return std::make_unique<tcGuiDialog_rds_pidgen>(bench, dialog, ctx);
    if (n == QLatin1String("sched_long"))
        return std::make_unique<tcGuiDialog_sched_long>(bench, dialog, ctx);
    if (n == QLatin1String("sched_week"))
        return std::make_unique<tcGuiDialog_sched_week>(bench, dialog, ctx);
    if (n == QLatin1String("set_time"))
        return std::make_unique<tcGuiDialog_set_time>(bench, dialog, ctx);
    return std::make_unique<tcGuiDialog>(bench, dialog, ctx);
}

int tcGuiDialog::show_dialog(tcAP3Bench& bench, const tsScreenContext& ctx, const QString& name,
                             tcGuiDialogData* data) {
    // Cleared before the lookup, so a NO_DIALOG return also leaves the flag false.
    if (data)
        data->accepted = false;
    const tsSkinDialog* d = bench.find_dialog(name);
    if (!d)
        return NO_DIALOG;
    std::unique_ptr<tcGuiDialog> dlg = create(bench, *d, ctx);
    dlg->setup();
    return dlg->exec(data);
}

QDialog* tcGuiDialog::widget() const {
    return m_widget;
}

void tcGuiDialog::setup() {
    set_tables(tsCtrlTables{});
    bind_controls();
}

// Overrides call this first and then fill their controls. Objects that decorate are neither shown
// here nor painted by paint_dialog().
void tcGuiDialog::pre_show() {
    set_visible_flag(true);
    for (tcGuiObject* o : m_dialog.objects) {
        if (!o->decorates())
            o->show(true);
    }
}

// Closing the widget lets exec() return, but only after the calling callback has finished, so the
// dialog object is still alive there.
void tcGuiDialog::accept() {
    if (m_widget)
        m_widget->accept();
}

void tcGuiDialog::reject() {
    if (m_widget)
        m_widget->reject();
}

void tcGuiDialog::paint(QPainter& p, const QRect& rect) {
    (void)p;
    (void)rect;
}

void tcGuiDialog::paint_dialog(QPainter& p, const QRect& bench_rect) {
    const tsSkinDialog& d = m_dialog;
    // The half-unit inset centres the border line inside the rectangle: a 100 wide dialog at x = 0
    // gets its edges at 0.5 and 99.5, and a line one unit wide is not cut off.
    const QRectF frame = QRectF(d.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, d.border_radius, d.border_radius);
    p.fillPath(path, d.color);
    if (d.has_title && d.title.h > 0) {
        const QRect title(d.rect.x(), d.rect.y(), d.rect.width(), d.title.h);
        p.save();
        // The clip gives the title band the frame's rounded top corners; restore() lifts it again
        // before the text is drawn.
        p.setClipPath(path);
        p.fillRect(title, d.title.bg);
        p.restore();
        if (d.title.font)
            p.setFont(d.title.font->font);
        p.setPen(d.title.fg);
        p.drawText(title, d.title.align, d.title.text);
    }
    // Drawn after the title band, which would otherwise cover the top of the border.
    if (d.has_border) {
        p.setPen(d.border_color);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    for (tcGuiObject* o : d.objects) {
        if (o->visible() && !o->decorates() && o->intersects(bench_rect))
            o->paint(p);
    }
}

int tcGuiDialog::exec(tcGuiDialogData* data) {
    // Must be set before pre_show(), where subclasses read their values through data().
    m_data = data;
    if (data)
        data->accepted = false;
    pre_show();
    refresh_all();

    // The widget belongs to the bench's widget, which may close while the dialog runs.
    QPointer<tcGuiDialogWidget> w = new tcGuiDialogWidget(*this, bench().widget());
    m_widget = w.data();
    bench().register_group(this);
    tcBench::tsOpenDialog open;
    open.dialog = &m_dialog;
    open.widget = w.data();
    open.group = this;
    bench().push_dialog(open);
    // Blocks in a nested event loop, during which the callbacks run. If the parent destroys the
    // widget meanwhile, the loop ends as rejected and w becomes null, so the delete below does
    // nothing.
    const int rc = w->exec();
    bench().pop_dialog();
    bench().unregister_group(this);
    m_widget = nullptr;
    delete w.data();

    // The objects belong to the skin dialog and outlive this run, so they are hidden again here.
    for (tcGuiObject* o : m_dialog.objects)
        o->hide();
    set_visible_flag(false);
    // Anything but Accepted, Escape included, is reported as REJECTED.
    const bool accepted = rc == QDialog::Accepted;
    if (data)
        data->accepted = accepted;
    m_data = nullptr;
    return accepted ? ACCEPTED : REJECTED;
}
