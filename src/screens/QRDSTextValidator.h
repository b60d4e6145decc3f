#pragma once
// Accepts only text that the basic RDS character set can carry (at most 128 characters), so
// that what is typed is what the encoder sends. Text set by the program (from a peer or a
// file) is not validated and is shown as it came.
//
// Thread contract: GUI thread.

#include <QValidator>

class QRDSTextValidator : public QValidator {
    Q_OBJECT
public:
    explicit QRDSTextValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& text, int& position) const override;
};
