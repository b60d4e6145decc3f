/*
 * Takes pictures of a set of dialogs at several interface scales and writes beside each a text
 * file with the rectangles where text is drawn. For every scale render() sets the style scale,
 * builds the dialogs with sample contents and passes them one by one to a local helper that shows,
 * grabs, saves and hides them. The rectangles come from walking the dialog's child widgets, with
 * item views walked cell by cell. A failed picture makes the result false but does not stop the
 * others.
 */
#include "tcLookShots.h"

#include "CPresetsDlg.h"
#include "tcApWidget.h"
#include "tcDeviceEditDlg.h"
#include "tcDeviceList.h"
#include "tcDevicesDlg.h"
#include "tcFMRadioRecorderGui.h"
#include "tcPDlgListBox.h"
#include "tcPresetTakeDlg.h"
#include "tcPresetViewActions.h"
#include "tcTouchyNameEntry.h"
#include "tcVStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <memory>

namespace {
// A visible, enabled widget inside top, and its rectangle there.
bool shown_in(const QWidget* w, const QWidget* top) {
    // isVisibleTo() asks whether w would show if top were shown, so the answer does not depend on
    // top being on the screen.
    return w->isVisibleTo(top) && w->isEnabled() && w->width() > 0 && w->height() > 0;
}

void add_view_rows(QAbstractItemView* view, QWidget* top, QVector<QRect>& out) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    QWidget* vp = view->viewport();
    const QRect visible = vp->rect();
    // Every row that shows, walking the tree as it is expanded.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex i = model->index(r, c, parent);
                if (model->data(i, Qt::DisplayRole).toString().trimmed().isEmpty())
                    continue;
                // visualRect() is in viewport coordinates. Cutting it to the viewport leaves
                // nothing of a cell scrolled out of sight, and the size test below then drops it.
                QRect cell = view->visualRect(i).intersected(visible);
                // The text starts to the right of the icon. A cell at x 20, 200 wide, with a 16
                // pixel icon is cut to x 44 and a width of 176.
                if (!model->data(i, Qt::DecorationRole).isNull())
                    cell.setLeft(cell.left() + view->iconSize().width() + 8);
                if (cell.width() > 6 && cell.height() > 6)
                    out << QRect(vp->mapTo(top, cell.topLeft()), cell.size());
            }
            // A tree keeps the expanded state on the index in column 0, so that one is asked,
            // whichever columns had text.
            const QModelIndex first = model->index(r, 0, parent);
            auto* tree = qobject_cast<QTreeView*>(view);
            if (tree && tree->isExpanded(first))
                walk(first);
        }
    };
    walk(QModelIndex());
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        QHeaderView* h = tree->header();
        if (h && shown_in(h, top)) {
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s))
                    continue;
                // The section's position already allows for sideways scrolling, so it can be
                // negative or beyond the edge. The cut to the header's viewport keeps the part
                // that shows.
                const QRect sec(h->sectionViewportPosition(s), 0, h->sectionSize(s), h->height());
                const QRect cell = sec.intersected(h->viewport()->rect());
                if (cell.width() > 6)
                    out << QRect(h->viewport()->mapTo(top, cell.topLeft()), cell.size());
            }
        }
    }
}

bool save_regions(const QString& file, const QVector<QRect>& regions) {
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // an earlier file as it was. commit() also reports a write that failed in the loop.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QRect& r : regions)
        f.write(QString::asprintf("%d %d %d %d\n", r.x(), r.y(), r.width(), r.height()).toUtf8());
    return f.commit();
}
} // namespace

QStringList tcLookShots::names() {
    // render() passes these same names to its helper as separate literals, so a dialog added or
    // renamed there has to be changed here too.
    return {"take",        "library",    "devices",  "add_device",
            "preset_view", "difference", "recorder", "new_folder"};
}

QString tcLookShots::file_base(const QString& name, double scale) {
    // The scale is given in tenths, rounded: "take" at 1.5 gives look_take_s15, and 1.25 gives
    // s13. Scales need to be at least a tenth apart to be sure of separate files.
    return QStringLiteral("look_%1_s%2").arg(name).arg(int(std::lround(scale * 10)));
}

QVector<QRect> tcLookShots::text_regions(QWidget* top) {
    QVector<QRect> out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // findChildren() also returns dialogs parented to top and their contents. The window()
        // test leaves those out, as they are not part of top's picture.
        if (!shown_in(w, top) || w->window() != top)
            continue;
        // Widget positions are relative to their parents, so the corner is mapped to top, whose
        // grab has the same origin.
        const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().trimmed().isEmpty())
                out << at;
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Two pixels come off each side, so a 100 x 30 button gives a region of 96 x 26.
            if (!b->text().trimmed().isEmpty())
                out << at.adjusted(2, 2, -2, -2);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->text().isEmpty())
                out << at.adjusted(2, 2, -2, -2);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            add_view_rows(v, top, out);
        } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
            // Menu titles are actions and not child widgets, so their rectangles must be asked
            // from the bar.
            for (QAction* a : m->actions()) {
                const QRect g = m->actionGeometry(a);
                if (a->isVisible() && a->isEnabled() && !g.isEmpty())
                    out << QRect(m->mapTo(top, g.topLeft()), g.size());
            }
        }
    }
    return out;
}

bool tcLookShots::render(tcApWidget* window, const QString& dir,
                         const std::vector<double>& scales) {
    // The scale is shared by the whole program, so it is kept here and put back after the last
    // picture.
    const double was = tcVStyle::scale();
    bool ok = true;
    const QDir out(dir);
    auto shoot = [&](QWidget* w, const QString& name, double scale) {
        if (!w) {
            qWarning().noquote() << "Screenshot: no dialog for" << name;
            ok = false;
            return;
        }
        w->show();
        // Runs the pending layout and paint work, so that the grab and the regions both see the
        // final positions.
        QCoreApplication::processEvents();
        const QString base = out.filePath(file_base(name, scale));
        // The regions are measured while the dialog still has the layout of the grab. If the
        // picture cannot be saved, the text file is not written either.
        if (!w->grab().save(base + QStringLiteral(".png"), "PNG") ||
            !save_regions(base + QStringLiteral(".txt"), text_regions(w))) {
            qWarning().noquote() << "Cannot write screenshot" << base;
            ok = false;
        }
        w->hide();
    };
    const tsPresetContext ctx = window->preset_context();
    for (const double s : scales) {
        // Set before any dialog of this round is built. The dialogs live in the blocks below and
        // are gone before the next scale, so none is carried over from one scale to another.
        tcVStyle::set_scale(s);
        {
            tcPresetTakeDlg take(ctx, window);
            if (auto* tree = take.findChild<QTreeWidget*>()) {
                // A selected row, as a user choosing a preset sees it.
                QTreeWidgetItemIterator it(tree);
                // Three steps from the first item lead to the fourth in tree order, children
                // included. A tree with fewer items ends the walk at null and nothing is selected.
                for (int n = 0; *it && n < 3; ++it)
                    ++n;
                if (*it)
                    tree->setCurrentItem(*it);
            }
            shoot(&take, "take", s);
        }
        {
            CPresetsDlg lib(ctx, window);
            lib.arc_box()->select_slots({1});
            shoot(&lib, "library", s);
            // The name prompt as the library's "New Folder" opens it.
            tcTouchyNameEntry prompt(&lib, QStringLiteral("New Folder"), 100, nullptr,
                                     QStringLiteral("New Folder"));
            prompt.set_text(QStringLiteral("Morning"));
            // Leaves the sample name without a selection highlight in the picture.
            prompt.field()->deselect();
            shoot(&prompt, "new_folder", s);
        }
        if (tcDeviceList* list = window->devices()) {
            tcDevicesDlg devices(*list, window);
            if (auto* tree = devices.findChild<QTreeWidget*>())
                if (tree->topLevelItemCount() > 0)
                    tree->setCurrentItem(tree->topLevelItem(0));
            shoot(&devices, "devices", s);
            tsDevice fresh;
            fresh.ip_addr = QStringLiteral("192.168.1.20");
            fresh.name = QStringLiteral("Studio B");
            tcDeviceEditDlg add(tcDeviceEditDlg::MODE_ADD, fresh, list, window);
            shoot(&add, "add_device", s);
        } else {
            // A null dialog makes the helper warn and turn the result false. Without a device list
            // "add_device" is not drawn either, though the warning names just "devices".
            shoot(nullptr, "devices", s);
        }
        const tcPresetViewActions views(ctx);
        // The array owns both sample dialogs until the end of the loop body, so the plain pointer
        // passed to the helper stays valid.
        const std::pair<std::unique_ptr<QDialog>, const char*> samples[] = {
            {views.sample_view(window), "preset_view"}, {views.sample_diff(window), "difference"}};
        for (const auto& [dlg, name] : samples) {
            if (auto* tree = dlg->findChild<QTreeWidget*>())
                if (tree->topLevelItemCount() > 3)
                    tree->setCurrentItem(tree->topLevelItem(3));
            shoot(dlg.get(), QLatin1String(name), s);
        }
        // Owned here, so it is deleted in each round and does not wait for its parent window to
        // go.
        std::unique_ptr<QProgressDialog> progress(tcFMRadioRecorderGui::make_progress(window));
        progress->setValue(40);
        shoot(progress.get(), "recorder", s);
    }
    tcVStyle::set_scale(was);
    return ok;
}
