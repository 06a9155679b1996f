// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>

namespace {

constexpr int kSizeColumn = 1;

// Qt writes the sizes from the locale's data, where Russian has one form
// ("3 байты", "1,95 KiB"); this view of the dialog's model writes them
// through the translation instead.
class RussianFileSizes : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kSizeColumn) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        if (!files->isDir(source)) return FileSizeText(files->size(source), QLocale::system());
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Keeps the dialog's columns and side bar as wide as what they show: each
// column but the name as wide as its widest text, the name the rest, the side
// bar its longest place; the dialog grows, within the screen, where they need
// more room than it has. It fits again when rows arrive or the list resizes.
class DialogFitter : public QObject {
 public:
  explicit DialogFitter(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &DialogFitter::Fit);
    tree_ = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    sidebar_ = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    splitter_ = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (tree_) tree_->viewport()->installEventFilter(this);
    // The rows come from a thread of the model's as the folder is read.
    if (auto* files = dialog.findChild<QFileSystemModel*>()) {
      connect(files, &QFileSystemModel::directoryLoaded, &timer_, qOverload<>(&QTimer::start));
      connect(files, &QFileSystemModel::rowsInserted, &timer_, qOverload<>(&QTimer::start));
    }
    timer_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) timer_.start();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Fit() {
    if (!tree_ || !tree_->model()) return;
    int grow = WidenSidebar();
    QHeaderView* header = tree_->header();
    int others = 0;
    for (int c = 1; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      const int before = header->sectionSize(c);
      tree_->resizeColumnToContents(c);
      header->resizeSection(c, std::max(before, header->sectionSize(c)));
      others += header->sectionSize(c);
    }
    tree_->resizeColumnToContents(0);
    const int name = header->sectionSize(0);
    const int room = tree_->viewport()->width() - grow;
    header->resizeSection(0, std::max(name, room - others));
    grow += std::max(0, name + others - room);
    if (grow <= 0) return;
    const QScreen* screen = dialog_.screen();
    const int limit = screen ? screen->availableGeometry().width() : dialog_.width() + grow;
    const int width = std::min(dialog_.width() + grow, limit);
    if (width > dialog_.width()) dialog_.resize(width, dialog_.height());
  }

  // The pixels the side bar took from the list.
  int WidenSidebar() {
    if (!sidebar_ || !splitter_ || splitter_->count() != 2) return 0;
    const QScrollBar* scroll = sidebar_->verticalScrollBar();
    const int wanted =
        sidebar_->sizeHintForColumn(0) + 2 * sidebar_->frameWidth() + (scroll->isVisible() ? scroll->width() : 0);
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted) return 0;
    const int more = wanted - sizes[0];
    sizes[0] += more;
    sizes[1] -= more;
    splitter_->setSizes(sizes);
    return more;
  }

  QFileDialog& dialog_;
  QTimer timer_;
  QPointer<QTreeView> tree_;
  QPointer<QListView> sidebar_;
  QPointer<QSplitter> splitter_;
};

}  // namespace

QString FileSizeText(qint64 bytes, const QLocale& numbers) {
  if (bytes < 1024) return QCoreApplication::translate("FileSize", "%n byte(s)", nullptr, static_cast<int>(std::max<qint64>(bytes, 0)));
  static const std::array<const char*, 6> units = {"%1 KiB", "%1 MiB", "%1 GiB", "%1 TiB", "%1 PiB", "%1 EiB"};
  double value = static_cast<double>(bytes);
  std::size_t power = 0;
  // qint64 ends below 8 EiB, so the last unit always ends the loop.
  do {
    value /= 1024;
    ++power;
  } while (value >= 1024 && power < units.size());
  return QCoreApplication::translate("FileSize", units[power - 1]).arg(numbers.toString(value, 'f', 2));
}

void FitFileDialog(QFileDialog& dialog) {
  dialog.setProxyModel(new RussianFileSizes(&dialog));
  new DialogFitter(dialog);
}
