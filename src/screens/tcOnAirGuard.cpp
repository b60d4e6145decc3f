#include "tcOnAirGuard.h"

#include "tcTouchy.h"

#include <QStringList>

namespace {

bool s_enabled = false;
int s_approved = 0;

// The settings that go to air at once. The question takes the name of the new value (the
// value indexes the ";"-list); a question without "%1" asks only for a change to a non-zero
// value (switching something in), and any change back to zero goes without a question.
struct tsGuarded {
    uint16_t param;
    const char* question;
    const char* values;
};
const tsGuarded k_guarded[] = {
    {tcOnAirGuard::GLOBAL_TEST_TONE, "Put the test tone on air?", nullptr},
    {0x3A02, "Switch the input source to %1?", "Analog;Digital;AES/EBU"},
    {0x3A04, "Switch the digital input to %1?", "AES/EBU;Corvonet;Auto"},
    {0x371C, "Switch the analog L/R output to the %1 programme?", "HD;FM;AES3"},
    {0x370D, "Switch the FM output to %1?", "stereo;mono"},
    {0x3712, "Switch MPX output 2 to %1?", "the MPX signal;the pilot only"},
    {0x1100, "Turn RDS %1?", "off;on"},
    {0x1200, "Turn the MPX stream %1?", "off;on"},
};

} // namespace

void tcOnAirGuard::set_enabled(bool on) {
    s_enabled = on;
}

bool tcOnAirGuard::enabled() {
    return s_enabled;
}

QString tcOnAirGuard::question(uint16_t param, uint32_t from, uint32_t to) {
    if (from == to)
        return QString();
    for (const tsGuarded& g : k_guarded) {
        if (g.param != param)
            continue;
        if (!g.values)
            return to != 0 ? QString::fromLatin1(g.question) : QString();
        const QStringList names = QString::fromLatin1(g.values).split(QLatin1Char(';'));
        const QString name = to < uint32_t(names.size()) ? names.at(int(to)) : QString::number(to);
        return QString::fromLatin1(g.question).arg(name);
    }
    return QString();
}

bool tcOnAirGuard::would_ask(uint16_t param, uint32_t from, uint32_t to) {
    return s_enabled && s_approved == 0 && !question(param, from, to).isEmpty();
}

bool tcOnAirGuard::confirm(QWidget* parent, uint16_t param, uint32_t from, uint32_t to) {
    if (!s_enabled || s_approved > 0)
        return true;
    const QString text = question(param, from, to);
    return text.isEmpty() || confirm_text(parent, text);
}

bool tcOnAirGuard::confirm_text(QWidget* parent, const QString& text) {
    if (!s_enabled || s_approved > 0)
        return true;
    return touchy_question(parent, QString::fromLatin1(TITLE), text, QStringLiteral("Yes;No")) ==
           QLatin1String("Yes");
}

tcOnAirGuard::tsApproved::tsApproved() {
    ++s_approved;
}

tcOnAirGuard::tsApproved::~tsApproved() {
    --s_approved;
}
