/*
 * Refuses an edit outright, without an intermediate state, unless tcRDSCharset::carries() accepts
 * the text.
 */
#include "QRDSTextValidator.h"

#include "tcRDSCharset.h"

QValidator::State QRDSTextValidator::validate(QString& text, int& position) const {
    (void)position;
    return tcRDSCharset::carries(text) ? Acceptable : Invalid;
}
