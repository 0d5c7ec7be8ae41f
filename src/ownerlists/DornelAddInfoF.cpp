#include "ownerlists/DornelAddInfoF.h"

#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

TkvbDBEdit* AddCodeRow(QGridLayout& grid, QWidget* parent, const char* field, const char* caption)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QStringLiteral("ed_") + QLatin1String(field));
    edit->SetDataSource(nullptr, QString::fromLatin1(field));
    edit->setMaxLength(4);
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setBuddy(edit);
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(edit, row, 1);
    return edit;
}

} // namespace

TFrameDornelAddInfoF::TFrameDornelAddInfoF(QWidget* parent) : TFrameBaseTypeF(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral(" Дополнительная информация эмитента "), this);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    edTaxType = AddCodeRow(*grid, box, "zq_tax_type", "Тип налогообложения");
    edPayType = AddCodeRow(*grid, box, "zq_pay_type", "Способ выплаты");
    edAccType = AddCodeRow(*grid, box, "zq_acc_type", "Тип счета");
    edOwnStatus = AddCodeRow(*grid, box, "zq_own_status", "Статус владельца");
    grid->setColumnStretch(2, 1);
}
