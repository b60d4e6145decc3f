/*
 * Shows the network card in use and leaves the choice of another to tcNICSelectDlg. m_original
 * keeps the address passed in while m_chosen takes the selection, and accept compares the two to
 * decide on the restart warning. A completed selection accepts this dialog as well, so Close is
 * for leaving without a new choice.
 */
#include "tcNetConfigDlg.h"

#include "tcNICSelectDlg.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

tcNetConfigDlg::tcNetConfigDlg(QWidget* parent, const QString& nic_address, bool warn,
                               bool frameless, bool grey)
    : tcVDialog(parent, frameless ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog),
      m_original(nic_address), m_chosen(nic_address), m_warn(warn), m_frameless(frameless),
      m_grey(grey) {
    setWindowTitle("Network Setup");
    set_drag_flags(frameless, frameless);
    setStyleSheet(tcVStyle::dialog_background(grey) + tcVStyle::label() +
                  tcVStyle::push_button(true));

    m_address = new QLabel(display_text(nic_address), this);
    m_address->setObjectName("nic_address");
    m_address->setMinimumWidth(160);
    auto* select = new QPushButton("Select NIC...", this);
    select->setObjectName("select_nic_btn");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("close_btn");
    connect(select, &QPushButton::clicked, this, &tcNetConfigDlg::slot_nic_addr);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    if (frameless) {
        auto* title = new QLabel(windowTitle(), this);
        title->setAlignment(Qt::AlignCenter);
        grid->addWidget(title, 0, 0, 1, 3);
    }
    grid->addWidget(new QLabel("Network Interface:", this), 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(select, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    grid->addLayout(buttons, 2, 0, 1, 3);
}

QString tcNetConfigDlg::display_text(const QString& address) {
    // Changes the shown text only; m_chosen keeps the address itself.
    return address == QLatin1String(ANY_NIC) ? QStringLiteral("ANY NIC") : address;
}

void tcNetConfigDlg::slot_nic_addr() {
    tcNICSelectDlg select(this, m_frameless, m_grey);
    // Forced, because on a computer with a single usable adapter the list would otherwise return 0
    // without being shown, which here looks like a cancel.
    if (select.ShowNetworkAdapters(true) != QDialog::Accepted)
        return;
    m_chosen = select.chosen().address;
    m_address->setText(display_text(m_chosen));
    accept();
}

void tcNetConfigDlg::accept() {
    if (m_warn && m_chosen != m_original) {
        touchy_warning(this, "Warning",
                       "You have changed:\n"
                       "    The network interface designated for the CVIP network.\n"
                       "\nYou must re-start the application for these changes to take effect.");
    }
    tcVDialog::accept();
}
