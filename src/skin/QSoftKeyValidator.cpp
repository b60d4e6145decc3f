/*
 * Judges text by a regular expression, a custom validator or both, as the mode selects. The
 * setters emit changed() so that a view can check its text again under the new rule. The custom
 * validator is asked through one helper, which also covers one that was never set or has been
 * destroyed.
 */
#include "QSoftKeyValidator.h"

QSoftKeyValidator::QSoftKeyValidator(QObject* parent) : QValidator(parent) {}

void QSoftKeyValidator::set_regexp(const QString& pattern) {
    m_re.setRegularExpression(QRegularExpression(pattern));
    emit changed();
}

void QSoftKeyValidator::set_custom(QValidator* custom) {
    m_custom = custom;
    emit changed();
}

void QSoftKeyValidator::set_mode(int mode) {
    // A number outside the enum, such as 5, falls back to the expression alone.
    m_mode = mode < MODE_CUSTOM || mode > MODE_ANY ? MODE_REGEXP : mode;
    emit changed();
}

// Without a custom validator there is nothing to object: acceptable.
QValidator::State QSoftKeyValidator::custom_state(QString& input, int& pos) const {
    return m_custom ? m_custom->validate(input, pos) : Acceptable;
}

QValidator::State QSoftKeyValidator::validate(QString& input, int& pos) const {
    switch (m_mode) {
    case MODE_CUSTOM:
        return custom_state(input, pos);
    case MODE_BOTH: {
        const State r = m_re.validate(input, pos);
        const State c = custom_state(input, pos);
        if (r == Invalid || c == Invalid)
            return Invalid;
        return r == Acceptable && c == Acceptable ? Acceptable : Intermediate;
    }
    case MODE_EITHER: {
        const State r = m_re.validate(input, pos);
        // Once the expression accepts, the custom validator is not run and cannot alter input or
        // pos.
        if (r == Acceptable)
            return Acceptable;
        const State c = custom_state(input, pos);
        if (r == Invalid && c == Invalid)
            return Invalid;
        return c == Acceptable ? Acceptable : Intermediate;
    }
    case MODE_ANY:
        return Acceptable;
    default:
        return m_re.validate(input, pos);
    }
}
