#include "pastedlg.h"

#include "forms.h"
#include "oleobject.h"
#include "qtstring.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One entry the clipboard can serve, with the bytes of its block.
struct Offer {
    // Points into the caller's format vector, which must stay unchanged while the offers are in
    // use.
    const TBOleFormat *entry;
    HGLOBAL handle;
    QByteArray bytes;
};

// Keeps the caller's order and skips entries whose format is 0, absent or without a handle.
std::vector<Offer> clipboardOffers(const std::vector<TBOleFormat> &formats)
{
    std::vector<Offer> offers;
    TClipboard *clipboard = Clipboard();
    clipboard->Open();
    for (const TBOleFormat &entry : formats) {
        if (entry.fmtId == 0 || !clipboard->HasFormat(entry.fmtId))
            continue;
        HGLOBAL handle = clipboard->GetAsHandle(entry.fmtId);
        if (!handle)
            continue;
        const char *p = static_cast<const char *>(GlobalLock(handle));
        // The bytes are copied while the block is locked, so they stay usable after the clipboard
        // is closed or changes. The size is that of the whole block.
        offers.push_back({&entry, handle, QByteArray(p, qsizetype(GlobalSize(handle)))});
        GlobalUnlock(handle);
    }
    clipboard->Close();
    return offers;
}

// The kind of object a block holds, as users call it; the block is only read, never run.
QString kindName(const QByteArray &image)
{
    // Data that is no compound file raises in fromImage; that is an ordinary case here and falls
    // through to the general name, as does an unregistered class id.
    try {
        if (const TOleKind *kind = TOleKind::find(TOleStorage::fromImage(image).classId))
            return toQt(kind->name());
    } catch (const EBolero &) {
    }
    return "Unknown Object";
}

} // namespace

// Tests only for presence and copies no data, so a true result does not promise that the dialog
// will find a usable handle.
bool PasteSpecialEnabled(TForm *, const std::vector<TBOleFormat> &formats)
{
    for (const TBOleFormat &entry : formats)
        if (entry.fmtId != 0 && Clipboard()->HasFormat(entry.fmtId))
            return true;
    return false;
}

bool PasteSpecialDlg(TForm *form, const std::vector<TBOleFormat> &formats, int, std::uint16_t &format,
                     HGLOBAL &handle, POleInitInfo &initInfo)
{
    initInfo = nullptr;
    std::vector<Offer> offers = clipboardOffers(formats);
    if (offers.empty())
        return false;
    QString source = kindName(offers.front().bytes);

    QDialog dialog(form ? form->widget()->window() : nullptr);
    dialog.setObjectName("qmkPasteSpecial");
    dialog.setWindowTitle("Paste Special");
    auto *grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel("Source: " + source), 0, 0, 1, 2);
    auto *paste = new QRadioButton("&Paste");
    auto *pasteLink = new QRadioButton("Paste &Link");
    paste->setObjectName("paste");
    pasteLink->setObjectName("pasteLink");
    auto *mode = new QButtonGroup(&dialog);
    mode->addButton(paste);
    mode->addButton(pasteLink);
    grid->addWidget(paste, 1, 0);
    grid->addWidget(pasteLink, 2, 0);
    auto *list = new QListWidget;
    list->setObjectName("formats");
    auto *as = new QLabel("&As:");
    as->setBuddy(list);
    grid->addWidget(as, 1, 1);
    grid->addWidget(list, 2, 1, 2, 1);
    auto *result = new QLabel;
    result->setWordWrap(true);
    grid->addWidget(result, 4, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 5, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // Each way of pasting is offered only while the clipboard has an entry for it.
    bool linkable = std::any_of(offers.begin(), offers.end(), [](const Offer &o) { return o.entry->fmtIsLinkable; });
    bool embeds = std::any_of(offers.begin(), offers.end(), [](const Offer &o) { return !o.entry->fmtIsLinkable; });
    pasteLink->setEnabled(linkable);
    paste->setEnabled(embeds);
    // Paste lists the entries that embed, Paste Link those that link; "%s" names the source.
    std::vector<const Offer *> shown;
    auto fill = [&] {
        list->clear();
        shown.clear();
        for (const Offer &o : offers)
            if (bool(o.entry->fmtIsLinkable) == pasteLink->isChecked()) {
                shown.push_back(&o);
                list->addItem(toQt(o.entry->fmtName).replace("%s", source));
            }
        list->setCurrentRow(0);
    };
    auto describe = [&] {
        int row = list->currentRow();
        QString as = row >= 0 ? toQt(shown[std::size_t(row)]->entry->fmtResultName).replace("%s", source)
                              : QString();
        result->setText(pasteLink->isChecked()
                            ? QString("Inserts a link to the %1 on the clipboard into your document.").arg(as)
                            : QString("Inserts the contents of the clipboard into your document as %1.").arg(as));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0);
    };
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, describe);
    QObject::connect(mode, &QButtonGroup::buttonToggled, &dialog, [&](QAbstractButton *, bool on) {
        if (on) {
            fill();
            describe();
        }
    });
    (embeds ? paste : pasteLink)->setChecked(true);
    fill();
    describe();
    dialog.resize(420, 260);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return false;
    const Offer &chosen = *shown[std::size_t(list->currentRow())];
    format = chosen.entry->fmtId;
    handle = chosen.handle;
    initInfo = new TOleInitInfo;
    initInfo->image = chosen.bytes;
    initInfo->link = pasteLink->isChecked();
    return true;
}
