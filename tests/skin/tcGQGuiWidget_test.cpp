/*
 * Feeds mouse, key and wheel events to an offscreen widget and checks what reaches the bench
 * behind it: the knob's value, the capture, the focus and the swipe signals. Each widget test
 * builds its own tsRig, so the knob starts at 50 every time, while encoder mode is a static switch
 * that outlives a rig. Event positions are widget pixels, twice the bench pixels. The last test
 * needs no widget and follows a bench of numbered screens through a good and a failed load.
 */
#include "skin_fixture.h"
#include "tcAPBench.h"
#include "tcBenchAllObjects.h"
#include "tcGQGuiWidget.h"
#include "tcGuiKnob.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace skintest;

namespace {
// QTest moves the real cursor, which an offscreen widget never sees: send the event itself.
void move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    // A move changes no button, so the button argument stays NoButton and the held ones go in the
    // buttons mask.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A knob at (20, 20, 40 × 40) of 0..100 at 50 on a 200 × 100 bench shown at scale 2.
struct tsRig {
    // Declaration order matters: widget and all are built on the bench, so they come after it and
    // are destroyed before it.
    tsSkinDir dir;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<tcGQGuiWidget> widget;
    std::unique_ptr<tcBenchAllObjects> all;
    tcGuiKnob* knob = nullptr;
    tsRig() {
        bench = load(dir, "<knob id=\"K\"><pos x=\"20\" y=\"20\" w=\"40\" h=\"40\"/></knob>");
        widget = std::make_unique<tcGQGuiWidget>(bench.get());
        // Scaling after the widget exists makes the size check below prove that the widget
        // follows: 200 × 100 becomes 400 × 200.
        bench->set_scale(2.0, 2.0);
        all = std::make_unique<tcBenchAllObjects>(*bench);
        // The cast is unchecked, so K must remain a knob in the markup above.
        knob = static_cast<tcGuiKnob*>(bench->find_object("K"));
        knob->set_value(50);
    }
};
} // namespace

TEST(GQGuiWidget, PointerIsScaledAndCapturedUntilRelease) {
    tsRig r;
    EXPECT_EQ(r.widget->size(), QSize(400, 200));
    QTest::mousePress(r.widget.get(), Qt::LeftButton, {}, QPoint(80, 80)); // bench (40, 40)
    EXPECT_EQ(r.bench->captured(), r.knob);
    move(r.widget.get(), QPoint(80, 60), Qt::LeftButton); // 10 bench pixels up
    EXPECT_EQ(r.knob->value(), 60);
    move(r.widget.get(), QPoint(390, 10), Qt::LeftButton); // far outside: still the knob's drag
    EXPECT_GT(r.knob->value(), 60);
    QTest::mouseRelease(r.widget.get(), Qt::LeftButton, {}, QPoint(390, 10));
    EXPECT_EQ(r.bench->captured(), nullptr);
    EXPECT_EQ(r.bench->focus_object(), r.knob);
}

TEST(GQGuiWidget, KeysWheelAndSwipes) {
    tsRig r;
    // No click comes before the keys; this hover at bench (40, 40) is the only pointer input that
    // can direct them to the knob.
    move(r.widget.get(), QPoint(80, 80));
    QTest::keyClick(r.widget.get(), Qt::Key_PageDown);
    EXPECT_EQ(r.knob->value(), 40);
    QTest::keyClick(r.widget.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(r.knob->value(), 41);

    // 360 is three usual notches of 120; counting each would give 41 + 30 = 71, not 51.
    QWheelEvent up(QPointF(80, 80), QPointF(80, 80), QPoint(), QPoint(0, 360), Qt::NoButton,
                   Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.widget.get(), &up); // one step whatever the angle, × 10 with Shift
    EXPECT_EQ(r.knob->value(), 51);
    QWheelEvent held(QPointF(80, 80), QPointF(80, 80), QPoint(), QPoint(0, 120), Qt::LeftButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.widget.get(), &held); // ignored while the left button is held
    EXPECT_EQ(r.knob->value(), 51);

    r.widget->set_swiping(true);
    QSignalSpy left(r.widget.get(), &tcGQGuiWidget::sig_swipe_left);
    QSignalSpy right(r.widget.get(), &tcGQGuiWidget::sig_swipe_right);
    // Starts off the knob and travels 140 widget pixels left, the one gesture here that counts as
    // a swipe.
    QTest::mousePress(r.widget.get(), Qt::LeftButton, {}, QPoint(390, 150));
    QTest::mouseRelease(r.widget.get(), Qt::LeftButton, {}, QPoint(250, 150));
    QTest::mousePress(r.widget.get(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseRelease(r.widget.get(), Qt::LeftButton, {}, QPoint(290, 150)); // 90: too short
    // 220 pixels would be long enough, so only the start on the knob keeps sig_swipe_right silent.
    QTest::mousePress(r.widget.get(), Qt::LeftButton, {}, QPoint(80, 80));     // on the knob
    QTest::mouseRelease(r.widget.get(), Qt::LeftButton, {}, QPoint(300, 80));
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(right.count(), 0);
}

TEST(GQGuiWidget, RightPressWithoutObjectOpensTheContextMenu) {
    tsRig r;
    // A position the menu callback will not report, so the check fails if it never runs.
    QPoint at(-1, -1);
    r.widget->set_context_menu([&](QPoint global) { at = global; });
    QTest::mousePress(r.widget.get(), Qt::RightButton, {}, QPoint(300, 150));
    EXPECT_EQ(at, r.widget->mapToGlobal(QPoint(300, 150)));
}

TEST(GQGuiWidget, EncoderGoesToTheFocusedObjectInEncoderMode) {
    tsRig r;
    r.bench->set_focus_object(r.knob);
    // The knob already has the focus, so the refusal comes from the mode alone.
    EXPECT_EQ(r.bench->encoder_step(3), -1); // encoder mode off
    tcGuiObject::set_encoder_mode(true);
    EXPECT_EQ(r.bench->encoder_step(3), 0);
    EXPECT_EQ(r.knob->value(), 53);
    EXPECT_FALSE(r.knob->takes_keys());
    // Reset for later tests in the same process; the EXPECT checks above let a failure still reach
    // this line.
    tcGuiObject::set_encoder_mode(false);
}

TEST(APBench, UnknownScreensShowHomeAndScreensComeAfterLoad) {
    tsSkinDir dir;
    tcAP3Bench b;
    b.set_log_path(QString());
    b.set_skin_path(dir.skin(""));
    struct tsScreen : tcBenchGroup {
        void paint(QPainter&, const QRect&) override {}
    } home, eq;
    int made = 0;
    b.set_screen_factory([&](tcAP3Bench& bench) {
        ++made;
        bench.set_screen(7, &home);
        bench.set_screen(5, &eq);
    });
    ASSERT_EQ(b.load(), 0);
    EXPECT_EQ(made, 1);
    b.show_screen(5);
    EXPECT_EQ(b.current_screen(), 5);
    // 6 was never registered, so screen 7 appears instead.
    b.show_screen(6);
    EXPECT_EQ(b.current_screen(), 7);
    // A failed load skips the factory and empties the screen list, yet the current number stays 7.
    b.set_skin_path(dir.path("missing.xml"));
    EXPECT_EQ(b.load(), -1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(b.screens().empty());
    EXPECT_EQ(b.current_screen(), 7);
}
