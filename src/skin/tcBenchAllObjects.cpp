#include "tcBenchAllObjects.h"

#include "tcBench.h"

#include <QPainter>

tcBenchAllObjects::tcBenchAllObjects(tcBench& bench) : m_bench(bench) {
    for (tcGuiObject* o : bench.objects()) {
        if (!o->skin_dialog() && o != bench.background())
            o->show(true);
    }
    bench.register_group(this);
}

tcBenchAllObjects::~tcBenchAllObjects() {
    m_bench.unregister_group(this);
}

void tcBenchAllObjects::paint(QPainter& p, const QRect& rect) {
    for (tcGuiObject* o : m_bench.objects()) {
        if (o != m_bench.background() && !o->skin_dialog() && !o->decorates() &&
            o->intersects(rect))
            o->paint(p);
    }
}
