/*
 * Lets the user pick a skin from one folder, shown either as its subfolders or as its ".skin"
 * files with the suffix cut off. The view buttons set m_view and call fill(), which reads the disk
 * again and decides which buttons are enabled. Packing and unpacking work on the selected entry,
 * ask first, run through m_pkg and then refill the list. Because the list text lacks the suffix in
 * the file view, chosen_name() and the pack and unpack slots put it back.
 */
#include "tcSkinDlg.h"

#include "tcTouchy.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString SUFFIX = QStringLiteral(".skin");
// Goes to the result boxes only; the Yes/No questions are called without it.
constexpr int BOX_TIMEOUT_S = 15;
} // namespace

tcSkinDlg::tcSkinDlg(QWidget* parent, const QString& skins_folder, const QString& current,
                     bool packing_enabled)
    : QDialog(parent), m_folder(skins_folder), m_packing(packing_enabled) {
    setWindowTitle(QStringLiteral("Choose Skin"));
    setModal(true);
    m_list = new QListWidget(this);
    m_list->setMinimumSize(360, 260);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_folders = new QPushButton(QStringLiteral("Show Folders"), this);
    m_files = new QPushButton(QStringLiteral("Show Files"), this);
    m_unpack = new QPushButton(QStringLiteral("Un-Pack"), this);
    m_pack = new QPushButton(QStringLiteral("Pack"), this);
    m_ok->setDefault(true);

    auto* views = new QHBoxLayout;
    views->addWidget(m_folders);
    views->addWidget(m_files);
    views->addStretch();
    views->addWidget(m_unpack);
    views->addWidget(m_pack);
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(m_ok);
    ends->addWidget(m_cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    top->addLayout(views);
    top->addLayout(ends);

    // Ok and a double click share accept_selected(), so neither closes the dialog while nothing is
    // selected.
    connect(m_folders, &QPushButton::clicked, this, &tcSkinDlg::slot_folder_click);
    connect(m_files, &QPushButton::clicked, this, &tcSkinDlg::slot_file_click);
    connect(m_pack, &QPushButton::clicked, this, &tcSkinDlg::slot_pack_click);
    connect(m_unpack, &QPushButton::clicked, this, &tcSkinDlg::slot_unpack_click);
    connect(m_ok, &QPushButton::clicked, this, &tcSkinDlg::accept_selected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &tcSkinDlg::accept_selected);

    // The order matters: fill() lists what m_view says, and select() can only find what is listed.
    // "Studio.skin" opens the file view and selects "Studio"; plain "Studio" opens the folder
    // view.
    const bool is_file = current.endsWith(SUFFIX, Qt::CaseInsensitive);
    m_view = is_file ? VIEW_FILES : VIEW_FOLDERS;
    fill();
    select(is_file ? current.left(current.size() - SUFFIX.size()) : current);
}

QStringList tcSkinDlg::entries() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

// Takes the text as listed, so without ".skin" in the file view. When nothing matches, the
// selection stays as it was.
bool tcSkinDlg::select(const QString& entry) {
    const QList<QListWidgetItem*> found = m_list->findItems(entry, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_list->setCurrentItem(found.first());
    return true;
}

// The captions set in the constructor serve as keys here, so rewording one changes what callers
// must ask for. An unknown caption gives null.
QPushButton* tcSkinDlg::button(const QString& caption) const {
    for (QPushButton* b : {m_ok, m_cancel, m_folders, m_files, m_unpack, m_pack}) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

QString tcSkinDlg::selected_entry() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

QString tcSkinDlg::chosen_name() const {
    const QString entry = selected_entry();
    // Without this test an empty selection in the file view would come out as a bare ".skin".
    if (entry.isEmpty())
        return entry;
    return m_view == VIEW_FILES ? entry + SUFFIX : entry;
}

void tcSkinDlg::fill() {
    // Read before clear() drops the current item. The name carries over between views: with folder
    // "Studio" selected, Show Files selects "Studio" if such a file is there.
    const QString keep = selected_entry();
    m_list->clear();
    const QDir dir(m_folder);
    if (m_view == VIEW_FOLDERS) {
        m_list->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    } else {
        // QDir matches name filters without regard to case by default, so cutting by length also
        // handles "Studio.SKIN".
        for (const QString& name :
             dir.entryList({QStringLiteral("*") + SUFFIX}, QDir::Files, QDir::Name))
            m_list->addItem(name.left(name.size() - SUFFIX.size()));
    }
    select(keep);
    m_folders->setEnabled(m_view != VIEW_FOLDERS);
    m_files->setEnabled(m_view != VIEW_FILES);
    m_pack->setEnabled(m_packing && m_view == VIEW_FOLDERS);
    m_unpack->setEnabled(m_packing && m_view == VIEW_FILES);
}

void tcSkinDlg::accept_selected() {
    if (!selected_entry().isEmpty())
        accept();
}

void tcSkinDlg::slot_folder_click() {
    m_view = VIEW_FOLDERS;
    fill();
}

void tcSkinDlg::slot_file_click() {
    m_view = VIEW_FILES;
    fill();
}

void tcSkinDlg::slot_pack_click() {
    const QString name = selected_entry();
    // The slot is public and can be called without the button, so the conditions fill() uses for
    // enabling are tested again.
    if (!m_packing || m_view != VIEW_FOLDERS || name.isEmpty())
        return;
    const QString text = QStringLiteral("Are you sure\nYou will overwrite your existing \"") +
                         name + SUFFIX + QStringLiteral("\" file.");
    if (touchy_question(this, QStringLiteral("Pack Skin"), text, QStringLiteral("Yes;No")) !=
        QLatin1String("Yes"))
        return;
    const QDir dir(m_folder);
    if (m_pkg.pack(dir.filePath(name), dir.filePath(name + SUFFIX)) == 0) {
        touchy_information(this, QStringLiteral("Skin Pack"), QStringLiteral("Okay"), BOX_TIMEOUT_S,
                           true);
    } else {
        // The reason follows the box's own text: the packer's output names the file at fault.
        touchy_warning(this, QStringLiteral("Skin Pack"),
                       QStringLiteral("Error\n") + m_pkg.error_text(), BOX_TIMEOUT_S, true);
    }
    fill();
}

void tcSkinDlg::slot_unpack_click() {
    const QString name = selected_entry();
    if (!m_packing || m_view != VIEW_FILES || name.isEmpty())
        return;
    const QString text = QStringLiteral("Are you sure\nYou will overwrite your existing \"") +
                         name + QStringLiteral("\" folder.");
    if (touchy_question(this, QStringLiteral("UnPack Skin"), text, QStringLiteral("Yes;No")) !=
        QLatin1String("Yes"))
        return;
    const QDir dir(m_folder);
    // unpack() refuses a folder that does not exist, so it is made first. Files already in it stay
    // unless the package holds the same name.
    dir.mkpath(name);
    if (m_pkg.unpack(dir.filePath(name + SUFFIX), dir.filePath(name)) != 0) {
        touchy_warning(this, QStringLiteral("Skin Pack Error"), m_pkg.error_text(), BOX_TIMEOUT_S,
                       true);
    } else {
        touchy_information(this, QStringLiteral("Skin Pack"), QStringLiteral("Okay"), BOX_TIMEOUT_S,
                           true);
    }
    fill();
}
