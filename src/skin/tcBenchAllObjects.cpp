#include "tcBenchAllObjects.h"

#include "tcBench.h"

#include <QPainter>

// Image objects that the skin did not place are picture resources for other objects.
static bool is_resource(const tcGuiObject* o) {
    return o->type() == GUI_IMAGE && !o->x_set() && !o->y_set();
}

tcBenchAllObjects::tcBenchAllObjects(tcBench& bench) : m_bench(bench) {
    for (tcGuiObject* o : bench.objects()) {
        if (!o->skin_dialog() && o != bench.background() && !is_resource(o))
            o->show(true);
    }
    bench.register_group(this);
}

tcBenchAllObjects::~tcBenchAllObjects() {
    m_bench.unregister_group(this);
}

void tcBenchAllObjects::paint(QPainter& p, const QRect& rect) {
    for (tcGuiObject* o : m_bench.objects()) {
        if (o != m_bench.background() && !o->skin_dialog() && !o->decorates() && !is_resource(o) &&
            o->intersects(rect))
            o->paint(p);
    }
}
