/*
 * Shows the bench's objects once at construction, then draws them on request in list order, so
 * later ones land on top. The background, dialog objects and unplaced images are skipped
 * throughout, and both paint functions also skip decorating objects.
 */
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

void tcBenchAllObjects::paint_region(QPainter& p, const QRegion& region) {
    const QRect bounds = region.boundingRect();
    for (tcGuiObject* o : m_bench.objects()) {
        if (o == m_bench.background() || o->skin_dialog() || o->decorates() || is_resource(o) ||
            !o->visible())
            continue;
        const QRect r = o->paint_rect();
        // The bounding box is the cheap reject; an object lying in the gap of an L-shaped region
        // passes it but fails the exact test.
        if (r.intersects(bounds) && region.intersects(r))
            o->paint(p);
    }
}

void tcBenchAllObjects::paint(QPainter& p, const QRect& rect) {
    // Objects are drawn in load order; nothing below the last one that covers rect opaquely
    // can show.
    const auto& objs = m_bench.objects_near(rect);
    size_t first = 0;
    // The test comes before the decrement, so three objects are visited as 2, 1, 0 and an empty
    // list is never entered.
    for (size_t i = objs.size(); i-- > 0;) {
        const tcGuiObject* o = objs[i];
        if (o->visible() && o->rect().contains(rect) && o->opaque_over(rect)) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < objs.size(); ++i) {
        tcGuiObject* o = objs[i];
        if (o != m_bench.background() && !o->skin_dialog() && !o->decorates() && !is_resource(o) &&
            o->intersects(rect))
            o->paint(p);
    }
}
