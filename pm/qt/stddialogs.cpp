// The standard file and font dialogs as Qt's, shown without a modal loop of
// Qt's own: the layer's nested loop runs until they call back.
#include "pm/qt/helpkey.h"
#include "pm/qt/mirror.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>

namespace pm::qt {
namespace {

// The standard file dialog's help button.
constexpr USHORT kFileDialogHelpId = 267;

// A start name such as "*.*" is a pattern; anything else names a file.
void startAt(QFileDialog& dialog, const std::string& fullFile) {
  QString start = QString::fromStdString(fullFile);
  QFileInfo info(start);
  QString name = info.fileName();
  if (name.contains(u'*') || name.contains(u'?')) {
    // "*.*" means every file; Linux names need no dot.
    dialog.setNameFilter(name == QStringLiteral("*.*") ? QStringLiteral("*") : name);
    if (!info.path().isEmpty() && info.path() != QStringLiteral(".")) dialog.setDirectory(info.path());
    return;
  }
  if (!start.isEmpty()) {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.absoluteFilePath());
  }
}

}  // namespace

void QtDriver::startFileDialog(HWND owner, const std::string& title, const std::string& fullFile, bool saveAs,
                               std::function<void(bool, const std::string&)> done) {
  auto* dialog = new QFileDialog(widgetOf(topLevelOf(owner)), QString::fromStdString(title));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(saveAs ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setAcceptMode(saveAs ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The program asks before it replaces a file, once.
  if (saveAs) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setWindowModality(Qt::ApplicationModal);
  startAt(*dialog, fullFile);
  markHelpWindow(dialog, owner, kFileDialogHelpId);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
    QStringList chosen = dialog->selectedFiles();
    bool accepted = result == QDialog::Accepted && !chosen.isEmpty();
    dialog->deleteLater();
    done(accepted, accepted ? chosen.front().toStdString() : std::string());
  });
  dialog->show();
}

void QtDriver::startFontDialog(HWND owner, const FontChoice& initial,
                               std::function<void(bool, const FontChoice&)> done) {
  QFont start;
  std::string name = std::to_string(initial.nominalPointSize / 10) + "." + initial.family;
  std::vector<BYTE> value(name.begin(), name.end());
  value.push_back(0);
  if (!fontFromPresParam(value, start)) start = QApplication::font();
  auto* dialog = new QFontDialog(start, widgetOf(topLevelOf(owner)));
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  dialog->setWindowModality(Qt::ApplicationModal);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, initial](int result) {
    QFont chosen = dialog->selectedFont();
    dialog->deleteLater();
    if (result != QDialog::Accepted) {
      done(false, initial);
      return;
    }
    int points = chosen.pointSize() > 0 ? chosen.pointSize() : 12;
    done(true, FontChoice{chosen.family().toStdString(), static_cast<SHORT>(points * 10)});
  });
  dialog->show();
}

}  // namespace pm::qt
