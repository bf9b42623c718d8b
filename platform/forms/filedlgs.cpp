#include "filedlgs.h"

#include "qtstring.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonValue>

namespace {

// The order must match TOpenOption: a name's position is the bit it sets, so ofOverwritePrompt at
// position 1 gives the value 2 that setUp tests.
const std::vector<String> optionNames = {"ofReadOnly",      "ofOverwritePrompt", "ofHideReadOnly",
                                         "ofNoChangeDir",   "ofShowHelp",        "ofNoValidate",
                                         "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                                         "ofFileMustExist", "ofCreatePrompt",    "ofShareAware",
                                         "ofNoReadOnlyReturn", "ofNoTestFileCreate"};

const TRegisterClass<TOpenDialog> openDialogClass(
    "TOpenDialog", "",
    {Property("FileName", &TOpenDialog::setFileName, &TReader::string),
     Property("Filter", &TOpenDialog::setFilter, &TReader::string),
     Property("FilterIndex", &TOpenDialog::setFilterIndex, &TReader::integer),
     Property("DefaultExt", &TOpenDialog::setDefaultExt, &TReader::string),
     Property("InitialDir", &TOpenDialog::setInitialDir, &TReader::string),
     Property("Title", &TOpenDialog::setTitle, &TReader::string),
     Property<TOpenDialog>("Options", [](TOpenDialog &d, const QJsonValue &v, TReader &r) {
         d.setOptions(r.set(v, optionNames));
     })});

const TRegisterClass<TSaveDialog> saveDialogClass("TSaveDialog", "TOpenDialog", {});

TFileDialogAnswer &fileDialogAnswer()
{
    static TFileDialogAnswer answer;
    return answer;
}

// "OLE Stream|*.ole|All Files|*.*" as the dialog's name filters "OLE Stream (*.ole)", ...
QStringList nameFilters(const String &filter)
{
    // The loop stops before an unpaired last part, so "A|*.a;*.b|B" yields only "A (*.a *.b)"; an
    // empty filter yields an empty list.
    QStringList parts = toQt(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QString("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out;
}

} // namespace

TOpenDialog::TOpenDialog(TComponent *owner) : TComponent(owner) {}

TSaveDialog::TSaveDialog(TComponent *owner) : TOpenDialog(owner) {}

void TOpenDialog::setUp(QFileDialog &dialog) const
{
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog on every desktop
    dialog.setAcceptMode(saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(options_ & (1u << ofOverwritePrompt)));
    if (!title_.empty())
        dialog.setWindowTitle(toQt(title_));
    QStringList filters = nameFilters(filter_);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::max(filterIndex_, 1) - 1, filters.front()));
    }
    if (!defaultExt_.empty())
        dialog.setDefaultSuffix(toQt(defaultExt_));
    if (!initialDir_.empty())
        dialog.setDirectory(fileNameToQt(initialDir_));
    // A name with wildcards only chooses what is listed; a plain name is proposed.
    QString name = fileNameToQt(fileName_);
    if (!name.isEmpty() && !name.contains('*') && !name.contains('?'))
        dialog.selectFile(name);
}

void SetFileDialogAnswer(TFileDialogAnswer answer)
{
    fileDialogAnswer() = std::move(answer);
}

bool TOpenDialog::Execute()
{
    if (TFileDialogAnswer answer = fileDialogAnswer()) {
        std::optional<String> chosen = answer(*this);
        if (chosen)
            fileName_ = *chosen;
        return chosen.has_value();
    }
    QFileDialog dialog;
    setUp(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The name exactly as chosen, in the file system's own encoding.
    fileName_ = fileNameFromQt(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
    return true;
}
