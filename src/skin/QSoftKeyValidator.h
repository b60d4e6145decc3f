#pragma once
// The soft keyboard's validator: a regular expression and an optional custom validator,
// combined by a mode.
//
// Thread contract: GUI thread only (the custom validator is not owned and must outlive it).

#include <QPointer>
#include <QRegularExpressionValidator>
#include <QValidator>

class QSoftKeyValidator : public QValidator {
    Q_OBJECT
public:
    enum teMode {
        MODE_CUSTOM = 0, // the custom validator alone
        MODE_REGEXP = 1, // the expression alone
        MODE_BOTH = 2,   // invalid if either is, acceptable only if both are
        MODE_EITHER = 3, // the expression's acceptance, else the custom one's
        MODE_ANY = 4,    // everything acceptable
    };

    explicit QSoftKeyValidator(QObject* parent = nullptr);

    // The expression must match the whole text; partial texts are intermediate.
    void set_regexp(const QString& pattern);
    QString regexp() const { return m_re.regularExpression().pattern(); }
    void set_custom(QValidator* custom);
    QValidator* custom() const { return m_custom; }
    void set_mode(int mode);
    int mode() const { return m_mode; }

    State validate(QString& input, int& pos) const override;

private:
    State custom_state(QString& input, int& pos) const;

    QRegularExpressionValidator m_re;
    QPointer<QValidator> m_custom;
    int m_mode = MODE_REGEXP;
};
