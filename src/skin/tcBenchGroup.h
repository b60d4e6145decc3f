#pragma once
// What the bench asks of a registered control group (screens and skin dialogs implement it).
// The bench calls every operation under its lock, in registration order.
//
// Thread contract: GUI thread, except that status_update and receiver_update may arrive from
// the processor link; implementations keep those short.

#include <QRegion>

class QPainter;
class QRect;

class tcBenchGroup {
public:
    virtual ~tcBenchGroup() = default;
    // Draws the group's objects that meet rect (bench coordinates) into the bench image.
    virtual void paint(QPainter& p, const QRect& rect) = 0;
    // Draws what meets region (the painter is already clipped to it); by default the objects
    // that meet its bounding rectangle.
    virtual void paint_region(QPainter& p, const QRegion& region);
    // 0 when the group took the key, −1 otherwise.
    virtual int key_press(int key) {
        (void)key;
        return -1;
    }
    virtual int key_release(int key) {
        (void)key;
        return -1;
    }
    virtual void bench_reset() {}
    virtual void status_update(const void* status) { (void)status; }
    virtual void receiver_update() {}
    virtual void setting_changed(int id, int channel) {
        (void)id;
        (void)channel;
    }
    virtual void global_changed(int id) { (void)id; }
};

inline void tcBenchGroup::paint_region(QPainter& p, const QRegion& region) {
    paint(p, region.boundingRect());
}
