/*
 * Edits a private copy of one device record through three fields and accepts only once name,
 * address and port have passed the checks in slot_okay(). The constructor fills the fields from
 * the record it is given; slot_browse() can overwrite name and address from a locator row, and
 * these then face the same checks as typed text. m_rec keeps the original values until the checks
 * are done, because the rename test compares against them.
 */
#include "tcDeviceEditDlg.h"

#include "tcLocatorOpener.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
// The set that the device list accepts as a file name (A-Z, not the A-z range, which would
// also let "[\]^_`" through).
const char* const NAME_PATTERN = "[a-zA-Z0-9 _]{1,40}";
// In a Qt input mask 0 is an optional digit and 9 a required one, so a group takes one to three
// digits; with nothing after the semicolon, unfilled places are blanks. The mask would let 999
// through; normalise_address() sets the limit of 255.
const char* const ADDRESS_MASK = "009.009.009.009;";
} // namespace

tcDeviceEditDlg::tcDeviceEditDlg(teMode mode, const tsDevice& rec, const tcDeviceList* list,
                                 QWidget* parent)
    : tcVDialog(parent), m_mode(mode), m_rec(rec), m_list(list) {
    setWindowTitle(mode == MODE_ADD ? "Add New Device" : "Edit Device");

    m_name = new QLineEdit(this);
    m_name->setObjectName("name_edit");
    // The validator restrains typing, not setText(): a name loaded from a file or set by
    // slot_browse() shows even with characters outside the pattern.
    m_name->setValidator(new QRegularExpressionValidator(QRegularExpression(NAME_PATTERN), this));
    m_name->setText(rec.name);
    // Room for a whole name of 40 characters.
    m_name->setMinimumWidth(tcVStyle::px(m_name->fontMetrics().averageCharWidth() * 44));
    m_address = new QLineEdit(this);
    m_address->setObjectName("address_edit");
    m_address->setInputMask(ADDRESS_MASK);
    m_address->setText(rec.ip_addr);
    m_port = new QLineEdit(this);
    m_port->setObjectName("port_edit");
    // 70000 has as many digits as 65535, so QIntValidator counts it as unfinished rather than
    // wrong and lets it stand, as it does an empty field. slot_okay() therefore checks the range
    // again.
    m_port->setValidator(new QIntValidator(1, 65535, this));
    m_port->setText(QString::number(rec.port));

    auto* okay = new QPushButton("Okay", this);
    okay->setObjectName("okay_btn");
    okay->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel_btn");
    auto* browse = new QPushButton("Browse...", this);
    browse->setObjectName("browse_btn");
    connect(okay, &QPushButton::clicked, this, &tcDeviceEditDlg::slot_okay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &tcDeviceEditDlg::slot_browse);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel("IP Address:", this), 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(new QLabel("Port:", this), 2, 0);
    grid->addWidget(m_port, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(browse);
    buttons->addStretch(1);
    buttons->addWidget(okay);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    m_name->setFocus();
}

QString tcDeviceEditDlg::strip_blanks(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\t'));
    return out;
}

QString tcDeviceEditDlg::normalise_address(const QString& text) {
    const QStringList parts = strip_blanks(text).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    QStringList out;
    for (const QString& part : parts) {
        // At most three digits keep value at or below 999, so the sum below cannot overflow.
        if (part.isEmpty() || part.size() > 3)
            return QString();
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return QString();
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}

void tcDeviceEditDlg::slot_okay() {
    const QString name = m_name->text();
    if (name.trimmed().isEmpty()) {
        touchy_warning(this, "New Device", "A device name must be specified.");
        return;
    }
    // A device keeps its own name even when it came from a file that a newer rule would
    // refuse; any other name becomes a file name and must be safe as one.
    const bool renamed = m_mode == MODE_ADD || name != m_rec.name;
    if (renamed && !tcDeviceList::is_valid_name(name)) {
        touchy_warning(this, windowTitle(),
                       QString("\"%1\" cannot be a device name: use up to %2 letters, digits, "
                               "blanks and underscores.")
                           .arg(name)
                           .arg(tcDeviceList::MAX_NAME_LEN));
        return;
    }
    // In MODE_EDIT the device itself is left out of the search, so changing "Studio" to "STUDIO"
    // does not clash with its own name. Without a list the test is skipped.
    if (renamed && m_list &&
        m_list->is_name_taken(name, m_mode == MODE_EDIT ? m_list->find(m_rec.name) : nullptr)) {
        touchy_warning(this, windowTitle(),
                       QString("A device named \"%1\" already exists.").arg(name));
        return;
    }
    const QString address = normalise_address(m_address->text());
    if (address.isEmpty()) {
        touchy_warning(
            this, windowTitle(),
            QString("\"%1\" is not an IP address.").arg(strip_blanks(m_address->text())));
        return;
    }
    bool port_ok = false;
    const int port = m_port->text().trimmed().toInt(&port_ok);
    if (!port_ok || port < 1 || port > 65535) {
        touchy_warning(this, windowTitle(),
                       QString("\"%1\" is not a TCP port: use 1 to 65535 (the processor's own "
                               "is %2).")
                           .arg(m_port->text().trimmed())
                           .arg(tsDevice::DEFAULT_PORT));
        return;
    }
    // Only these three members change; type, access values and file stay as the constructor
    // received them, so the caller gets back a whole record.
    m_rec.name = name;
    m_rec.ip_addr = address;
    m_rec.port = port;
    accept();
}

void tcDeviceEditDlg::slot_browse() {
    tcModelLocator::tsRow row;
    if (!tcLocatorOpener::run(this, tcLocatorWidget2::MODE_PICKER, &row))
        return;
    // The port field stays as it was, and nothing reaches m_rec until Okay.
    m_address->setText(tcModelLocator::dotted(row.rec.addr[tsLocatorDevInfo::ADDR_IP].value));
    m_name->setText(QString::fromLatin1(row.rec.get_text(tsLocatorDevInfo::TEXT_NAME).c_str()));
}
