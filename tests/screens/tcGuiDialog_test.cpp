#include "screens_fixture.h"
#include "tcGuiDialog.h"
#include "tcGuiDialog_rds_pidgen.h"
#include "tcGuiDialog_sched.h"
#include "tcGuiDialog_set_time.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Ends the modal dialog that runs next, as a user would, once the event loop turns.
void end_modal_soon(bool accept) {
    QTimer::singleShot(0, [accept] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d) << "no modal dialog is running";
        if (accept)
            d->accept();
        else
            d->reject();
    });
}

} // namespace

// A dialog shown and cancelled leaves the data record's accepted flag false (even when the
// caller left it set); accepted sets it; an unknown dialog name shows nothing.
TEST(GuiDialog, CancelLeavesAcceptedFalse) {
    tsSkin skin;
    auto b = skin.load("<dialog id=\"set_time\" x=\"20\" y=\"20\" w=\"200\" h=\"100\">" +
                       obj("button", "OK_BTN", {30, 80, 40, 20}) + "</dialog>");
    ASSERT_TRUE(b);
    tsScreenContext ctx;
    tcGuiDialogData data;

    data.accepted = true;
    end_modal_soon(false);
    EXPECT_EQ(tcGuiDialog::show_dialog(*b, ctx, "set_time", &data), tcGuiDialog::REJECTED);
    EXPECT_FALSE(data.accepted);

    end_modal_soon(true);
    EXPECT_EQ(tcGuiDialog::show_dialog(*b, ctx, "set_time", &data), tcGuiDialog::ACCEPTED);
    EXPECT_TRUE(data.accepted);

    data.accepted = true;
    EXPECT_EQ(tcGuiDialog::show_dialog(*b, ctx, "nothing", &data), tcGuiDialog::NO_DIALOG);
    EXPECT_FALSE(data.accepted);

    // Afterwards the bench has no dialog open, no group left behind and the objects are
    // hidden again.
    EXPECT_FALSE(b->dialog_open());
    EXPECT_EQ(b->group_count(), 0);
    EXPECT_FALSE(b->find_object("dialog.set_time.OK_BTN")->visible());
}

// The factory maps the dialog names to their classes; others get the plain class.
TEST(GuiDialog, FactoryClasses) {
    tsSkin skin;
    QByteArray body;
    for (const char* n : {"network", "rds_pidgen", "sched_long", "sched_week", "set_time", "misc"})
        body += QByteArray("<dialog id=\"") + n + "\"/>";
    auto b = skin.load(body);
    ASSERT_TRUE(b);
    tsScreenContext ctx;
    auto make = [&](const char* n) { return tcGuiDialog::create(*b, *b->find_dialog(n), ctx); };
    EXPECT_TRUE(dynamic_cast<tcGuiDialog_network*>(make("network").get()));
    EXPECT_TRUE(dynamic_cast<tcGuiDialog_rds_pidgen*>(make("rds_pidgen").get()));
    EXPECT_TRUE(dynamic_cast<tcGuiDialog_sched_long*>(make("sched_long").get()));
    EXPECT_TRUE(dynamic_cast<tcGuiDialog_sched_week*>(make("sched_week").get()));
    EXPECT_TRUE(dynamic_cast<tcGuiDialog_set_time*>(make("set_time").get()));
    auto plain = make("misc");
    EXPECT_EQ(plain->object_kind(), tcGUIBenchObject::KIND_DIALOG);
    EXPECT_EQ(plain->qualified_name("OK_BTN"), "dialog.misc.OK_BTN");
}

// The wheel over a skin dialog as on the main bench: one step per event whatever its angle,
// nothing while the left button is held, and the pointer rounded to the nearest bench pixel.
TEST(GuiDialog, WheelStepsOncePerEventAndNotWhileHeld) {
    tsSkin skin;
    auto b = skin.load("<dialog id=\"misc\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
                       obj("knob", "K_KNOB", {31, 40, 40, 40}) + "</dialog>");
    ASSERT_TRUE(b);
    b->set_scale(1.5, 1.5);
    tcGuiObject* knob = b->find_object("dialog.misc.K_KNOB");
    ASSERT_TRUE(knob);
    knob->set_range(0, 100);
    knob->set_value(50);
    std::vector<int> seen;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d) << "no modal dialog is running";
        // x 46 is bench 30.67: the knob's first column once rounded.
        const QPoint at(46, 90);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(d, &move);
        auto wheel = [&](int angle, Qt::MouseButtons buttons) {
            QWheelEvent e(at, d->mapToGlobal(at), QPoint(), QPoint(0, angle), buttons,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(d, &e);
            seen.push_back(knob->value());
        };
        wheel(240, Qt::NoButton); // two notches at once: one step
        wheel(30, Qt::NoButton);  // a fine-grained device's part notch: one step
        wheel(-360, Qt::NoButton);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(d, &press);
        wheel(120, Qt::NoButton); // the press is still held
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(d, &release);
        wheel(120, Qt::LeftButton); // held by what the event says
        wheel(120, Qt::NoButton);
        d->reject();
    });
    tsScreenContext ctx;
    tcGuiDialog::show_dialog(*b, ctx, "misc", nullptr);
    EXPECT_EQ(seen, (std::vector<int>{51, 52, 51, 51, 51, 52}));
}
