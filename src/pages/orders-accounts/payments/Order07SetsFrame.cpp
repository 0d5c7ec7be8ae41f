/*
 * Stacks a plain grid, a tree and two panel-wrapped grids above a row of buttons, and points the
 * three grids at one shared data set. The constructor creates all the children and hides the tree
 * and both panels, so the plain grid is what shows at first. BindSets then hands over the set and,
 * if it is open, gives each grid its own columns and captions from the tables below. No button is
 * connected and no part is switched here; the owner does that through the public pointers.
 */
#include "pages/orders-accounts/payments/Order07SetsFrame.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Field name first, heading second. The order of the entries is the left-to-right order in the
// grid.
const std::vector<std::pair<const char*, const char*>> kListColumns_Order07SetsFrame = {
    {"prop_curr", "Реквизиты в рублях / валюте"},
    {"add_info", "Дополнительная информация"},
    {"proper_cod", "Код реквизитов в сделках"},
};
// No field name recurs in the other two tables. This matters because ShowColumns sets the caption
// on the field of the shared data set, not on the grid: a name used twice would keep only the
// caption set last.
const std::vector<std::pair<const char*, const char*>> kClearingColumns_Order07SetsFrame = {
    {"depo_acc_num", "Номер счета депо"},
    {"section_num", "Раздел счета депо"},
    {"tolerance", "Толеранс (в валюте счета)"},
    {"currency_c", "Код валюты"},
    {"bic_bik", "БИК/BIC Банка"},
    {"bank_acc", "Номер лицевого счета"},
    {"bank_acc_owner_code", "Код владельца банковского счета"},
    {"clr_client_code", "Код Клиента участника клиринга"},
};
const std::vector<std::pair<const char*, const char*>> kDeregistrationColumns_Order07SetsFrame = {
    {"depo_acc_del", "Номер счета депо"},
    {"sec_del", "Раздел счета депо"},
    {"currency_del", "Код валюты"},
    {"bic_bik_del", "БИК/BIC Банка"},
    {"bank_acc_del", "Номер банковского счета"},
};

// The parent owns the button; the row only places it.
QPushButton* ListButton(QWidget* parent, QHBoxLayout& row, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    row.addWidget(button);
    return button;
}

TFiltereddxDBGrid* SetsGrid(QWidget* parent, const char* name)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

} // namespace

TOrder07SetsFrame::TOrder07SetsFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // All four parts get stretch 1. A box layout gives hidden widgets no room, so the part that
    // shows takes the free height.
    grdPaymentReq = SetsGrid(this, "grdPaymentReq");
    layout->addWidget(grdPaymentReq, 1);

    tlRequisitionList = new QTreeWidget(this);
    tlRequisitionList->setObjectName(QStringLiteral("tlRequisitionList"));
    tlRequisitionList->setColumnCount(6);
    tlRequisitionList->setHeaderLabels({QStringLiteral("Номер счета депо"), QStringLiteral("Код ценной бумаги"),
                                        QStringLiteral("Группа ц/б для выплаты доходов"), QStringLiteral("Эмитент"),
                                        QStringLiteral("Раздел/субсчет депо"), QStringLiteral("pay_req_id")});
    // The sixth column keeps the identifier that NodeSet reads back. Hiding it does not drop its
    // text, but moving it means changing the index there too.
    tlRequisitionList->setColumnHidden(5, true);
    tlRequisitionList->hide();
    layout->addWidget(tlRequisitionList, 1);

    pnCliringRequisition = new QWidget(this);
    pnCliringRequisition->setObjectName(QStringLiteral("pnCliringRequisition"));
    auto* clearing = new QVBoxLayout(pnCliringRequisition);
    clearing->setContentsMargins(0, 0, 0, 0);
    grdCliring = SetsGrid(pnCliringRequisition, "grdCliring");
    clearing->addWidget(grdCliring);
    pnCliringRequisition->hide();
    layout->addWidget(pnCliringRequisition, 1);

    pnDeregistrationRequisition = new QWidget(this);
    pnDeregistrationRequisition->setObjectName(QStringLiteral("pnDeregistrationRequisition"));
    auto* deregistration = new QVBoxLayout(pnDeregistrationRequisition);
    deregistration->setContentsMargins(0, 0, 0, 0);
    grdDeregistration = SetsGrid(pnDeregistrationRequisition, "grdDeregistration");
    deregistration->addWidget(grdDeregistration);
    pnDeregistrationRequisition->hide();
    layout->addWidget(pnDeregistrationRequisition, 1);

    // Made without a parent; addLayout below puts it under the frame's layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    bt_Add = ListButton(this, *buttons, "bt_Add", "Добавить рублевые реквизиты");
    bt_AddCurr = ListButton(this, *buttons, "bt_AddCurr", "Добавить валютные реквизиты");
    btnCLR = ListButton(this, *buttons, "btnCLR", "Добавить реквизиты по клирингу");
    btnDeregister = ListButton(this, *buttons, "btnDeregister", "Дерегистрация реквизитов ");
    bt_Edit = ListButton(this, *buttons, "bt_Edit", "Изменить реквизиты");
    bt_Del = ListButton(this, *buttons, "bt_Del", "Удалить реквизиты");
    btnCopy = ListButton(this, *buttons, "btnCopy", "Копировать");
    btHelp = ListButton(this, *buttons, "btHelp", "Подсказка");
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumHeight(220);
}

TOrder07SetsFrame::~TOrder07SetsFrame() = default;

void TOrder07SetsFrame::BindSets(TDataSet* sets)
{
    // The set is handed over before the test, so a null or closed one also replaces what the grids
    // had. Columns are chosen only for an open set; one opened afterwards needs its columns chosen
    // again.
    grdPaymentReq->SetDataSet(sets);
    grdCliring->SetDataSet(sets);
    grdDeregistration->SetDataSet(sets);
    if (!sets || !sets->Active())
        return;
    ShowColumns(*grdPaymentReq, *sets, kListColumns_Order07SetsFrame);
    ShowColumns(*grdCliring, *sets, kClearingColumns_Order07SetsFrame);
    ShowColumns(*grdDeregistration, *sets, kDeregistrationColumns_Order07SetsFrame);
}

int TOrder07SetsFrame::NodeSet(const QTreeWidgetItem* node)
{
    // toInt gives 0 for empty or non-numeric text, so 0 covers a node without a usable identifier
    // as well as no node.
    return node ? node->text(5).toInt() : 0;
}

void TOrder07SetsFrame::ShowColumns(TFiltereddxDBGrid& grid, TDataSet& rows,
                                    const std::vector<std::pair<const char*, const char*>>& columns)
{
    const TDataSetModel* model = grid.DataSetModel();
    if (!model)
        return;
    QHeaderView* header = grid.horizontalHeader();
    // Everything is hidden first, so a column left visible by an earlier call does not stay beside
    // the listed ones.
    for (int c = 0; c < header->count(); ++c)
        grid.setColumnHidden(c, true);
    // Counts only the fields that are found, so a missing one leaves no gap: without add_info,
    // prop_curr goes to 0 and proper_cod to 1.
    int visual = 0;
    for (const auto& [field, caption] : columns) {
        const int index = model->ColumnOfField(QString::fromLatin1(field));
        if (index < 0)
            continue;
        if (TField* shown = rows.FindField(QString::fromLatin1(field)))
            shown->SetDisplayLabel(QString::fromUtf8(caption));
        grid.setColumnHidden(index, false);
        // moveSection takes visual positions, and each move shifts other sections, so the position
        // is looked up anew every time. With five columns and fields at 3 and 1, the first move
        // gives 3,0,1,2,4; column 1 now stands at 2 and moves to 1.
        header->moveSection(header->visualIndex(index), visual++);
    }
}
