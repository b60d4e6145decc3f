// The password prompt of a locked screen, through the main window: Cancel says nothing more,
// a wrong password is refused, the right one opens the screen.

#include "n8window_input.h"

#include <deque>

namespace {

class AccessPromptTest : public n8test::tcWindowTest {
protected:
    // The login takes the processor's password; each screen prompt takes the next scripted
    // text (null: Cancel); every box is recorded.
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        if (r.kind == TOUCHY_PSWD_ENTRY)
            return tcTouchy::accept(PASSWORD);
        if (r.kind == TOUCHY_PASSWORD) {
            m_asked.push_back("prompt " + r.title);
            const char* typed = m_typed.empty() ? nullptr : m_typed.front();
            if (!m_typed.empty())
                m_typed.pop_front();
            return typed ? tcTouchy::accept(typed) : tcTouchy::reject();
        }
        m_asked.push_back(r.title + ": " + r.text);
        return tcTouchy::accept();
    }};

    // What was asked, readable in a failure.
    std::string asked() const { return m_asked.join(" | ").toStdString(); }

    static constexpr const char* PASSWORD = "Studio 4";
    std::deque<const char*> m_typed;
    QStringList m_asked;
};

TEST_F(AccessPromptTest, CancelSaysNothingWrongIsRefusedRightOpens) {
    tsSimOptions o;
    o.has_access_password = true; // also the processing control password
    o.access_password = PASSWORD;
    start_sim(o);
    tcApWidget& w = start_app();
    const int home = w.ap_bench()->current_screen();
    const QString locked = "Device Access: The processing screens are not accessible.\n"
                           "Please enter the password.";
    const QString prompt = "prompt Processing Control Password";

    m_typed = {nullptr};
    click("FLOW_AGC_BTN");
    EXPECT_EQ(asked(), (QStringList{locked, prompt}).join(" | ").toStdString());
    EXPECT_EQ(w.ap_bench()->current_screen(), home);

    m_asked.clear();
    m_typed = {"Studio 5"};
    click("FLOW_AGC_BTN");
    EXPECT_EQ(asked(), (QStringList{locked, prompt, "Device Access: Incorrect Password"})
                           .join(" | ")
                           .toStdString());
    EXPECT_EQ(w.ap_bench()->current_screen(), home);

    m_asked.clear();
    m_typed = {PASSWORD};
    click("FLOW_AGC_BTN");
    EXPECT_EQ(asked(), (QStringList{locked, prompt,
                                    "Device Access: The processing screens and dialog boxes "
                                    "are now accessible."})
                           .join(" | ")
                           .toStdString());
    EXPECT_EQ(w.ap_bench()->current_screen(), 4);
}

} // namespace
