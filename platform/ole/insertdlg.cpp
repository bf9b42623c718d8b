#include "insertdlg.h"

#include "forms.h"
#include "oleobject.h"
#include "qtstring.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

bool InsertOleObjectDlg(TForm *form, int, POleInitInfo &initInfo)
{
    initInfo = nullptr;
    QDialog dialog(form ? form->widget()->window() : nullptr);
    dialog.setObjectName("qmkInsertObject");
    dialog.setWindowTitle("Insert Object");
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Object &Type:"));
    auto *list = new QListWidget;
    list->setObjectName("objectTypes");
    for (const TOleKind *kind : TOleKind::all())
        list->addItem(toQt(kind->name()));
    list->setCurrentRow(0);
    // The label was added before the list existed, so it is fetched back from the layout as item
    // 0; the buddy makes the "&T" shortcut move the focus to the list.
    static_cast<QLabel *>(layout->itemAt(0)->widget())->setBuddy(list);
    layout->addWidget(list);
    auto *result = new QLabel;
    result->setWordWrap(true);
    layout->addWidget(result);
    auto showResult = [result, list] {
        QListWidgetItem *item = list->currentItem();
        result->setText(item ? QString("Inserts a new %1 object into your document.").arg(item->text()) : QString());
    };
    QObject::connect(list, &QListWidget::currentRowChanged, result, showResult);
    // Row 0 was selected before the signal was connected, so the first text must be set by hand.
    showResult();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(360, 260);
    // With no kinds registered the list has no current item, and even OK counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return false;
    const TOleKind *kind = TOleKind::findByName(fromQt(list->currentItem()->text()));
    if (!kind)
        return false;
    initInfo = new TOleInitInfo;
    initInfo->kind = kind;
    return true;
}
