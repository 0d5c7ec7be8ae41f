/*
 * Lists the securities of the current order document with their rests, lets the user change them
 * in a dialog and keeps the computed totals in step. A change passes through the hooks installed
 * by SetDataSet, which carry a fractional security's quantity over to its whole security, and then
 * CalcTotal and RefreshOtherOrder. That refresh fills FSecurities and FOrders from the other
 * orders of the corporate action, derives totals from them, writes these back into the rows and
 * redraws the lower panel. The two lists have to be filled before totals are refreshed, and modern
 * orders take their own pair of methods for both steps. SyntaxCheck stands beside this path and
 * only reads the rows.
 */
#include "ownerlists/editor/OlSummary.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "documents/codes/ZeltUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/WaitCursor.h"
#include "ownerlists/editor/OlSummaryItem.h"
#include "ownerlists/model/DBOrder62.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The key of a row. ValidateItem compares it to tell the row in the dialog from the other rows
// with the same security code.
const QString kRestId = QStringLiteral("ol_order62_rest_id");
const QString kSecurityCodeField = QStringLiteral("security_code");

const QString kOtherOrdersTitle =
    QStringLiteral("Подготавливаемые к отправке распоряжения по текущему корпоративному действию");

// The columns of the rows and the band each stands under.
const struct
{
    // The field name is the link between this table and the grid: PlaceBands and
    // ApplyColumnVisibility find a column by it, never by its position.
    const char* field;
    const char* caption;
    // The numbers are held as texts as well, so sums and comparisons go through SummaryDecimalOf
    // first.
    TFieldType type;
    // A share of the grid's width in percent; the nine widths add up to 100. ApplyColumnVisibility
    // sets 0 to hide a column and takes this value again to bring it back.
    int width;
    // An index into kBandCaptions and into Bands, so a new band needs an entry at the same place
    // in the captions.
    int band;
} kSummaryColumns[] = {
    {"security_code", "Код", ftString, 10, 0},
    {"state_regi", "Рег.номер", ftString, 12, 0},
    {"short_name", "Краткое наименование", ftString, 16, 0},
    {"rest", "Остаток на междеп. счете депо КВБ", ftString, 14, 1},
    {"opened", "Раскрыто", ftString, 8, 1},
    {"rested", "Нераскрытый остаток", ftString, 10, 1},
    {"added", "Раскрыто (+)", ftString, 10, 2},
    {"deleted", "Удалено (-)", ftString, 10, 2},
    {"total", "Нераскрытый остаток", ftString, 10, 3},
};
// The order counts: the position is the band number used in kSummaryColumns. The text at index 1
// is only a start value, as SetDataSet sets it again for the kind of list.
const char* const kBandCaptions[] = {"ЦБ", "По зарегистрированным в КВБ данным", "По распоряжению", "Итого"};

// A field the dataset lacks reads as empty text, just like a blank one, so callers can ask for
// columns that one kind of list does not have.
QString SummaryRowText(const TDataSet& rows, const QString& field)
{
    const TField* found = rows.FindField(field);
    return found ? found->AsString().trimmed() : QString();
}

// A decimal text; empty and unreadable texts are 0.
TBcd SummaryDecimalOf(const QString& text)
{
    // A decimal comma is turned into a point before parsing, so "12,5" and "12.5" both give 12.5.
    bool ok = false;
    const TBcd value = TBcd::fromString(QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? value : TBcd();
}

TBcd SummaryRowDecimal(const TDataSet& rows, const QString& field)
{
    return SummaryDecimalOf(SummaryRowText(rows, field));
}

// A row already in edit or insert state is left in it, so the values pending there are kept and
// posted together with the new ones.
void SummaryEditRow(TDataSet& rows)
{
    if (rows.State() != dsEdit && rows.State() != dsInsert)
        rows.Edit();
}

// The post of a row changed here: a refused one is cancelled and the error goes on.
void SummaryPostRow(TDataSet& rows)
{
    try {
        rows.Post();
    } catch (...) {
        rows.Cancel();
        throw;
    }
}

// Negative rests and totals stand out red and bold.
class TSummaryNegativeDelegate final : public QStyledItemDelegate
{
public:
    // The grid is also the Qt parent of the delegate and destroys it, so the reference held here
    // lasts as long as the delegate needs it.
    TSummaryNegativeDelegate(TFiltereddxDBGrid& grid, QStringList fields)
        : QStyledItemDelegate(&grid), m_grid(grid), m_fields(std::move(fields))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the whole option from the model, so it has to run first; colours and font
        // set before it could be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        const TField* field = m_grid.ColumnField(index.column());
        if (!field || !m_fields.contains(field->FieldName(), Qt::CaseInsensitive))
            return;
        // The text of the painted cell is judged, not the field's value, because the field stands
        // on the dataset's current row while any row may be painted. A blank cell counts as 0 and
        // stays plain, "-0,5" turns red.
        if (SummaryDecimalOf(index.data(Qt::DisplayRole).toString()).sign() >= 0)
            return;
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
        // Selected rows are drawn with HighlightedText, so without this line a negative value
        // would lose its red once its row is selected.
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }

private:
    TFiltereddxDBGrid& m_grid;
    QStringList m_fields;
};

// The orders that start a list anew stand out red and bold.
void SummaryPaintNewm(QTableWidgetItem* item, bool newm)
{
    if (!newm)
        return;
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setForeground(Qt::red);
}

// A read-only table with one selectable row at a time. ShowOrdersOfSecurity depends on that single
// current row to choose which orders to list.
QTableWidget* SummarySmallGrid(QWidget* parent, const QString& name, const QStringList& captions)
{
    auto* table = new QTableWidget(0, int(captions.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // The flat look of the lower panel: no frame, no grid lines between the cells.
    table->setFrameShape(QFrame::NoFrame);
    table->setShowGrid(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

} // namespace

TfrmOlSummary::TfrmOlSummary(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOlSummary"));
    // The caption "Раскрытие остатка по распоряжению" is not shown.
    SetLabelCaption(QStringLiteral("Раскрытие остатка по распоряжению"));
    lbCaption->hide();
    Panel6->hide();
    // The dialog for a row. UpdateEditDialog and the hook in SetDataSet cast the editor to this
    // class and leave out their settings for another one.
    SetEditDialogClass(DirectoryItemClassOf<TfrmSummaryItem>());
    for (const auto& c : kSummaryColumns)
        AddColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.type, c.width);
    SetColumnsFitCaptions(true);
    grid->setItemDelegate(new TSummaryNegativeDelegate(*grid, {QStringLiteral("rest"), QStringLiteral("total")}));

    // The bands over the columns.
    auto* gridColumn = new QWidget(Panel4);
    auto* gridLayout = new QVBoxLayout(gridColumn);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    FBandStrip = new QWidget(gridColumn);
    FBandStrip->setObjectName(QStringLiteral("Bands"));
    FBandStrip->setFixedHeight(20);
    for (const char* caption : kBandCaptions) {
        auto* band = new QLabel(QString::fromUtf8(caption), FBandStrip);
        band->setAlignment(Qt::AlignCenter);
        band->setFrameShape(QFrame::StyledPanel);
        Bands << band;
    }
    // The layout that holds the grid is searched for, as its nesting in Panel4 is not known here.
    // The swap has to come before the grid joins gridLayout, otherwise no layout of the panel
    // would contain it any more.
    for (QLayout* layout : Panel4->findChildren<QLayout*>()) {
        if (layout->indexOf(grid) < 0)
            continue;
        // replaceWidget hands back the old layout item, which the caller owns. Deleting it frees
        // the item alone; the grid lives on and is added to gridLayout below.
        delete layout->replaceWidget(grid, gridColumn);
        break;
    }
    gridLayout->addWidget(FBandStrip);
    gridLayout->addWidget(grid);
    // The bands are plain labels outside the header, so they have to be placed again after a
    // column changes width, the header changes its geometry or the grid scrolls sideways.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceBands(); });
    connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceBands(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceBands(); });

    // The cast is unchecked: the base frame has to have a vertical box as its top layout. The two
    // panels are appended to it and so stand below the grid in this order.
    auto* frameLayout = static_cast<QVBoxLayout*>(layout());
    pnlTotal = new QWidget(this);
    pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
    auto* totals = new QHBoxLayout(pnlTotal);
    totals->setContentsMargins(4, 2, 4, 2);
    totals->addWidget(new QLabel(QStringLiteral("Число лиц, включаемых в список: "), pnlTotal));
    lblTotal = new QLabel(QStringLiteral("0"), pnlTotal);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    totals->addWidget(lblTotal);
    pnlAMND = new QWidget(pnlTotal);
    pnlAMND->setObjectName(QStringLiteral("pnlAMND"));
    auto* amnd = new QHBoxLayout(pnlAMND);
    amnd->setContentsMargins(12, 0, 0, 0);
    amnd->addWidget(new QLabel(QStringLiteral("Добавлено"), pnlAMND));
    lblAdd = new QLabel(QStringLiteral("0"), pnlAMND);
    lblAdd->setObjectName(QStringLiteral("lblAdd"));
    amnd->addWidget(lblAdd);
    amnd->addWidget(new QLabel(QStringLiteral("Удалено"), pnlAMND));
    lblDel = new QLabel(QStringLiteral("0"), pnlAMND);
    lblDel->setObjectName(QStringLiteral("lblDel"));
    amnd->addWidget(lblDel);
    totals->addWidget(pnlAMND);
    totals->addStretch();
    frameLayout->addWidget(pnlTotal);
    // Hidden until CalcTotal runs, which shows it according to IsShowTotals.
    pnlTotal->hide();

    pOtherOrder = new QWidget(this);
    pOtherOrder->setObjectName(QStringLiteral("pOtherOrder"));
    auto* other = new QVBoxLayout(pOtherOrder);
    other->setContentsMargins(0, 2, 0, 0);
    lbOtherOrder = new QLabel(kOtherOrdersTitle, pOtherOrder);
    lbOtherOrder->setObjectName(QStringLiteral("lbOtherOrder"));
    other->addWidget(lbOtherOrder);
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Раскрытие остатка по КД"), pOtherOrder));
    grSecurity = SummarySmallGrid(pOtherOrder, QStringLiteral("grSecurity"),
                           {QStringLiteral("Код ЦБ"), QStringLiteral("Раскрыто (+)"), QStringLiteral("Удалено (-)"),
                            QStringLiteral("Нераскрытый остаток")});
    left->addWidget(grSecurity);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Учтенные распоряжения"), pOtherOrder));
    grOrders = SummarySmallGrid(pOtherOrder, QStringLiteral("grOrders"),
                         {QStringLiteral("Распоряжение"), QStringLiteral("Назначение"), QStringLiteral("Раскрыто (+)"),
                          QStringLiteral("Удалено (-)"), QStringLiteral("security_code")});
    // The security code of an order is filled in with the rest of its row but not shown, since the
    // security selected on the left already tells it.
    grOrders->setColumnHidden(4, true);
    right->addWidget(grOrders);
    grids->addLayout(left, 1);
    grids->addLayout(right, 1);
    other->addLayout(grids);
    frameLayout->addWidget(pOtherOrder);
    pOtherOrder->hide();
    // Moving to another security on the left refills the list of orders on the right. A double
    // click in either small table acts like one in the main grid.
    connect(grSecurity, &QTableWidget::currentCellChanged, this, [this] { ShowOrdersOfSecurity(); });
    connect(grSecurity, &QTableWidget::cellDoubleClicked, this, [this] { gridDblClick(); });
    connect(grOrders, &QTableWidget::cellDoubleClicked, this, [this] { gridDblClick(); });
    // Comes last because it ends in ShowOtherOrders, which writes into grSecurity and grOrders;
    // both tables have to exist by then.
    InitCDS();
}

TfrmOlSummary::~TfrmOlSummary()
{
    // The grid goes after the bands: its last resizes have nothing to place.
    grid->horizontalHeader()->disconnect(this);
    grid->horizontalScrollBar()->disconnect(this);
    // PlaceBands returns at once on a null strip or an empty list, so a call that still comes
    // during destruction touches no label.
    FBandStrip = nullptr;
    Bands.clear();
}

// Asked anew at each use instead of being kept, so the frame follows the current document. The
// result can be null, and the methods here test it before use.
TDBOrder62* TfrmOlSummary::Doc() const
{
    return CurrentDBOrder62();
}

TDataSet* TfrmOlSummary::Rests() const
{
    return ds()->DataSet();
}

// Without a document the answer is false, so callers then take the path of the older orders, whose
// methods check for the document again.
bool TfrmOlSummary::Modern() const
{
    TDBOrder62* doc = Doc();
    return doc && doc->IsModern62Order();
}

bool TfrmOlSummary::Reestr08() const
{
    TDBOrder62* doc = Doc();
    return doc && doc->RegisterListType() == rltRestr08;
}

// Empty when there is no document, its header dataset is closed or the field is blank.
// ReportedRest and SecurityChanged then fall back on the document's own AccountCode.
QString TfrmOlSummary::AccountCode() const
{
    TDBOrder62* doc = Doc();
    const TDataSet* header = doc ? doc->tblOrder62() : nullptr;
    return header && header->Active() ? SummaryRowText(*header, QStringLiteral("account_code")) : QString();
}

QString TfrmOlSummary::SectionCode() const
{
    TDBOrder62* doc = Doc();
    const TDataSet* header = doc ? doc->tblOrder62() : nullptr;
    return header && header->Active() ? SummaryRowText(*header, QStringLiteral("section_code")) : QString();
}

QString TfrmOlSummary::SecurityCode() const
{
    TDataSet* rows = Rests();
    return rows && rows->Active() ? SummaryRowText(*rows, kSecurityCodeField) : QString();
}

// The rest the document knows for a security on the order's account and section. Zero stands for
// no document, an empty code and an unreadable text as well as for a true zero, so a caller cannot
// tell these apart.
TBcd TfrmOlSummary::ReportedRest(const QString& code) const
{
    TDBOrder62* doc = Doc();
    if (!doc || code.isEmpty())
        return {};
    QString account = AccountCode();
    if (account.isEmpty())
        account = doc->AccountCode();
    return SummaryDecimalOf(doc->GetSecurity61Rest(code, account, SectionCode()));
}

void TfrmOlSummary::ApplyColumnVisibility()
{
    for (const auto& c : kSummaryColumns) {
        const QLatin1String field(c.field);
        // Two conditions are combined. "deleted" needs an order that changes a list, "rest" needs
        // the KVB panel, and "opened" and "rested" need both because they also stand in band 1.
        // The code, "state_regi", "added" and "total" are shown in every case.
        const bool changeOnly = field == QLatin1String("deleted") || field == QLatin1String("opened") ||
                                field == QLatin1String("rested");
        const bool kvbOnly = c.band == 1 || field == QLatin1String("short_name");
        const bool shown = (!changeOnly || FDestination == o62dChange) && (!kvbOnly || FVisiblePanelKVB);
        SetColumnWidthPercent(field, shown ? c.width : 0);
    }
    if (!Bands.isEmpty())
        Bands.at(1)->setVisible(FVisiblePanelKVB);
    PlaceBands();
}

void TfrmOlSummary::SetDestination(TO62Destination destination)
{
    FDestination = destination;
    ApplyColumnVisibility();
}

void TfrmOlSummary::SetVisiblePanelKVB(bool visible)
{
    FVisiblePanelKVB = visible;
    ApplyColumnVisibility();
}

// The refresh is part of the switch: a read-only frame hides the panel of other orders, while an
// editable one queries them again and may write new totals into the rows.
void TfrmOlSummary::SetOnlyRead(bool onlyRead)
{
    FOnlyRead = onlyRead;
    SetViewOnly(onlyRead);
    RefreshOtherOrder();
}

// Lays each band over the visible columns that belong to it: the smallest left edge and the
// largest right edge give the label's span. Columns from 0 to 80 and from 80 to 170 give a label
// from 0 to 170. A band with no visible column is hidden.
void TfrmOlSummary::PlaceBands()
{
    if (!FBandStrip || Bands.isEmpty())
        return;
    QHeaderView* header = grid->horizontalHeader();
    // The header counts its positions from the right of the row header, while the strip begins at
    // the grid's outer edge, so the width of a visible row header is added.
    const int offset = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    for (int band = 0; band < Bands.size(); ++band) {
        int left = -1;
        int right = -1;
        int lastColumn = -1;
        for (int i = 0; i < int(std::size(kSummaryColumns)); ++i) {
            if (kSummaryColumns[i].band != band)
                continue;
            TField* field = nullptr;
            int column = -1;
            // Searched by field name because the grid's column numbers need not follow the order
            // of kSummaryColumns.
            for (int c = 0; c < header->count(); ++c) {
                field = grid->ColumnField(c);
                if (field && field->FieldName().compare(QLatin1String(kSummaryColumns[i].field), Qt::CaseInsensitive) == 0) {
                    column = c;
                    break;
                }
            }
            if (column < 0 || header->isSectionHidden(column) || header->sectionSize(column) == 0)
                continue;
            const int x = header->sectionViewportPosition(column) + offset + grid->frameWidth();
            left = left < 0 ? x : std::min(left, x);
            // Remembers which column ends farthest to the right; that one is widened if the
            // caption does not fit.
            if (x + header->sectionSize(column) > right) {
                right = x + header->sectionSize(column);
                lastColumn = column;
            }
        }
        QLabel* label = Bands.at(band);
        if (left < 0 || (band == 1 && !FVisiblePanelKVB)) {
            label->hide();
            continue;
        }
        // A band is never narrower than its caption: its last column takes the rest.
        if (const int lacking = label->sizeHint().width() - (right - left); lacking > 0 && lastColumn >= 0) {
            // With a caption of 150 over columns spanning 120, 30 are lacking and the last column
            // grows by 30. The next pass then finds the band wide enough and goes on to the
            // following ones.
            header->resizeSection(lastColumn, header->sectionSize(lastColumn) + lacking);
            return; // placed again as the section resizes
        }
        label->setGeometry(left, 0, right - left, FBandStrip->height());
        label->show();
    }
}

// Connects the frame to the rows of a document. The hooks are assigned, not added, so a later call
// with another dataset replaces them, and captions are set for both kinds of list because the
// previous dataset may have been of the other kind.
void TfrmOlSummary::SetDataSet(TDataSet* DataSet)
{
    SetIDFieldName(kRestId);
    TDBOrder62* doc = Doc();
    // An index list that is already set is kept; the document's own one is the fallback.
    if (!IndexList() && doc)
        SetIndexList(&doc->IndexList());
    TfrmCustomList::SetDataSet(DataSet);
    OnUpdateEditDialog = [this](QObject* editor) {
        if (auto* item = qobject_cast<TfrmSummaryItem*>(editor)) {
            TDBOrder62* d = Doc();
            item->lbRest->setText(Reestr08() ? QStringLiteral("Остаток на счете")
                                             : QStringLiteral("Остаток на междепози-\n\rтарном счете депо КВБ"));
            // For a modern order the dialog is told which whole securities the order already
            // holds, so that the securities it offers can be limited to the fractions of these.
            if (d && !Reestr08() && Modern()) {
                QStringList codes;
                TDataSetClone& rests = d->tblClone(o62OrderRest);
                for (rests.First(); !rests.Eof(); rests.Next()) {
                    const QString code = SummaryRowText(rests, kSecurityCodeField);
                    // Fractional codes are left out since the condition compares whole codes. Each
                    // code is quoted with inner apostrophes doubled, so A'B becomes 'A''B' and
                    // cannot break the SQL text.
                    if (!code.isEmpty() && !TSecurity62::IsSecurityFractional(code))
                        codes << QLatin1Char('\'') + QString(code).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                     QLatin1Char('\'');
                }
                // Two codes X and Y give "where v.integer_part_fi_kvb_code in ('X', 'Y')". Without
                // codes the text stays empty, because an empty "in ()" would not be valid SQL.
                const QString where = codes.isEmpty() ? QString()
                                                      : QStringLiteral("where v.integer_part_fi_kvb_code in (%1)")
                                                            .arg(codes.join(QStringLiteral(", ")));
                item->edSecurityCode->SetSQLText(TfrmSummaryItem::SecuritiesSql(where));
                item->HookRestRules();
            }
            // The lambdas hold the dialog's pointer but are stored in that same dialog, so they do
            // not outlive it.
            item->OnValidate = [this, item](QObject*, QString& text) { ValidateItem(*item, text); };
            item->OnSecurityCodeChange = [this, item](QObject*) { SecurityChanged(*item); };
        }
    };
    // A new row has no earlier state, so what was remembered from a previous edit or deletion is
    // dropped.
    OnBeforeInsert = [this](QObject*) { FCurrentSecurity = TSecurity62(); };
    // Keeps the row as it was before an edit or a deletion. Afterwards the old rest is overwritten
    // or the row is gone, and AfterUpdateRow and AfterDeleteRow need it to work out the
    // adjustment. Clearing it first keeps an older row's values from being used when nothing can
    // be read.
    const auto remember = [this](QObject*) {
        TDataSet* rows = Rests();
        FCurrentSecurity = TSecurity62();
        if (Modern() && rows && rows->Active() && !rows->IsEmpty())
            FCurrentSecurity = CurrentRowSecurity();
    };
    OnBeforeUpdate = remember;
    OnBeforeDelete = remember;
    OnAfterInsert = [this](QObject*) { AfterInsertRow(); };
    OnAfterUpdate = [this](QObject*) { AfterUpdateRow(); };
    OnAfterDelete = [this](QObject*) { AfterDeleteRow(); };
    if (doc)
        SetDestination(doc->Destination());
    const bool reestr = Reestr08();
    Bands.at(1)->setText(reestr ? QStringLiteral("По зарегистрированным данным")
                                : QStringLiteral("По зарегистрированным в КВБ данным"));
    // The caption of the rest column follows the kind of list.
    if (DataSet)
        if (TField* rest = DataSet->FindField(QStringLiteral("rest")))
            rest->SetDisplayLabel(reestr ? QStringLiteral("Остаток на счете")
                                         : QStringLiteral("Остаток на междеп. счете депо КВБ"));
    grid->horizontalHeader()->viewport()->update();
    // RefreshOtherOrder hides its panel and stops for this kind of list, so the recalculation,
    // which ends in the document's RefreshTotalRest, is called directly.
    if (reestr) {
        RefreshCDSCurrentOrder();
    } else {
        RefreshOtherOrder();
        lbOtherOrder->hide();
    }
}

// Copies the current row into a value that stays valid when the cursor moves. A blank rest is left
// unset instead of being stored as 0, and without a row the security stays as constructed.
TSecurity62 TfrmOlSummary::CurrentRowSecurity() const
{
    TSecurity62 security;
    TDataSet* rows = Rests();
    if (!rows || !rows->Active() || rows->IsEmpty())
        return security;
    security.SetCode(SummaryRowText(*rows, kSecurityCodeField));
    security.SetShortName(SummaryRowText(*rows, QStringLiteral("short_name")));
    if (!SummaryRowText(*rows, QStringLiteral("rest")).isEmpty())
        security.SetRest(SummaryRowDecimal(*rows, QStringLiteral("rest")));
    return security;
}

// Shows how many persons the order adds and removes and their difference: 12 added and 3 deleted
// give a total of 9. The refresh at the end may also rewrite the computed fields of the rows, so
// callers that read "total" do it after this call.
void TfrmOlSummary::CalcTotal()
{
    const TWaitCursor wait;
    pnlTotal->setVisible(IsShowTotals);
    pnlAMND->setVisible(FDestination == o62dChange);
    if (TDBOrder62* doc = Doc()) {
        int addWithoutChn = 0;
        int delWithoutChn = 0;
        doc->CalcTotal(FCountAdd, FCountDel, addWithoutChn, delWithoutChn);
        lblAdd->setText(QString::number(addWithoutChn));
        lblDel->setText(QString::number(delWithoutChn));
        lblTotal->setText(QString::number(addWithoutChn - delWithoutChn));
    }
    RefreshOtherOrder();
}

// The list's own permission is passed in as one input; the rule also weighs the current row's code
// and its reported rest. CanEdit and CanDelete share it, so both follow the same rule for modern
// orders.
bool TfrmOlSummary::ModernRowChangeable(bool listAllows) const
{
    return CanChangeModernRow(listAllows, SecurityCode(), ReportedRest(SecurityCode()));
}

bool TfrmOlSummary::CanEdit()
{
    const bool allows = TfrmCustomList::CanEdit();
    return Modern() ? ModernRowChangeable(allows) : allows;
}

bool TfrmOlSummary::CanDelete()
{
    const bool allows = TfrmCustomList::CanDelete();
    return Modern() ? ModernRowChangeable(allows) : allows;
}

// While the document's shareholder dataset is open and holds a row, the deletion is refused with a
// message and the base check is not reached.
bool TfrmOlSummary::CanDeleteRecord()
{
    TDBOrder62* doc = Doc();
    if (doc && doc->tblShareholders().Active() && !doc->tblShareholders().IsEmpty()) {
        MsgWarning(kDeleteWithOwnersText, this);
        return false;
    }
    return TfrmCustomList::CanDeleteRecord();
}

void TfrmOlSummary::AfterChange()
{
    TfrmCustomList::AfterChange();
    TDataSet* rows = Rests();
    // A blank rest becomes "0" while the row can still be written, so that the stored row has a
    // number before the totals are calculated from it.
    if (Modern() && rows && (rows->State() == dsEdit || rows->State() == dsInsert)) {
        TField* rest = rows->FindField(QStringLiteral("rest"));
        if (rest && rest->AsString().trimmed().isEmpty())
            rest->SetAsString(QStringLiteral("0"));
    }
    CalcTotal();
}

// Carries a quantity of a fractional security over to the row of its whole security, if the order
// has one and the user agrees. The cursor goes to that row, its rest is changed and posted, the
// totals are recalculated, and the cursor returns to where it started.
void TfrmOlSummary::ApplySecurity(const TSecurity62& security, const TBcd& quantity, TWholeDirection direction)
{
    if (!security.IsComplete())
        return;
    TDataSet* rows = Rests();
    if (!rows || !rows->Active())
        return;
    // A pending edit is settled before the bookmark is taken and the cursor moves, so the later
    // edit of the whole row starts from a posted state.
    rows->CheckBrowseMode();
    const TBookmark kept = rows->GetBookmark();
    // The user's row has to be current again on the way out, also when no whole row is found or
    // the question is declined. The bookmark is tested first because its row may be gone.
    const auto restore = [&] {
        if (rows->BookmarkValid(kept))
            rows->GotoBookmark(kept);
    };
    if (!rows->Locate(kSecurityCodeField, security.IntCode())) {
        restore();
        return;
    }
    // Kept as text because the cursor leaves this row during the recalculation and has to find it
    // again by its code.
    const QString wholeCode = SummaryRowText(*rows, kSecurityCodeField);
    const QString question = WholeAdjustmentQuestion(direction, wholeCode, SummaryRowText(*rows, QStringLiteral("short_name")),
                                                     security, quantity);
    if (!MsgYesNo(question, this, MB_YESNO | MB_ICONQUESTION)) {
        restore();
        return;
    }
    TField* rest = rows->FindField(QStringLiteral("rest"));
    if (!rest) {
        restore();
        throw Exception(QStringLiteral("Не найдено поле: \"%1\"").arg(QStringLiteral("rest")));
    }
    SummaryEditRow(*rows);
    rest->SetAsString(AdjustedWholeRest(direction, SummaryDecimalOf(rest->AsString()), security, quantity).toString());
    SummaryPostRow(*rows);
    CalcTotal();
    // CalcTotal walks the rows and may have written a new "total", so the whole row is located
    // again and its total read only now. The cursor is put back before the message appears, so the
    // user sees the row they worked on behind it.
    rows->Locate(kSecurityCodeField, wholeCode);
    const bool negative = SummaryRowDecimal(*rows, QStringLiteral("total")).sign() < 0;
    restore();
    if (negative)
        MsgInfo(kWholeTotalNegativeText, this);
}

void TfrmOlSummary::AfterInsertRow()
{
    if (!Modern())
        return;
    const TSecurity62 security = CurrentRowSecurity();
    // The whole rest of the new row counts as the change, since there was none before, and it is
    // taken off the whole security.
    ApplySecurity(security, security.Rest(), TWholeDirection::Decrease);
    // ApplySecurity can return before it reaches CalcTotal, for instance when the order has no row
    // for the whole security, so the computed fields are refreshed here in any case.
    RefreshCDSTotalModern();
}

void TfrmOlSummary::AfterUpdateRow()
{
    if (!Modern())
        return;
    const TSecurity62 security = CurrentRowSecurity();
    TWholeDirection direction = TWholeDirection::Decrease;
    TBcd quantity;
    // Only the difference between the remembered rest and the posted one is carried over.
    // EditedRestChange fills in the quantity and its direction; when it returns false the whole
    // security is left alone.
    if (FCurrentSecurity.IsComplete() && EditedRestChange(FCurrentSecurity.Rest(), security.Rest(), direction, quantity))
        ApplySecurity(security, quantity, direction);
}

void TfrmOlSummary::AfterDeleteRow()
{
    if (!Modern())
        return;
    // The deleted row can no longer be read, so the values remembered before the deletion are
    // used, and its full rest is given back to the whole security.
    ApplySecurity(FCurrentSecurity, FCurrentSecurity.Rest(), TWholeDirection::Increase);
}

void TfrmOlSummary::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // In a list of kind rltRestr08 a row may go without a security code but needs a class, so the
    // dialog's two requirements are swapped before the base continues.
    if (auto* item = qobject_cast<TfrmSummaryItem*>(editor); item && Reestr08()) {
        item->SetCodeRequired(false);
        item->SetClassRequired(true);
    }
    TfrmCustomList::UpdateEditDialog(editor);
}

void TfrmOlSummary::ValidateItem(TfrmSummaryItem& item, QString& text)
{
    TDBOrder62* doc = Doc();
    TDataSet* rows = Rests();
    if (!doc || !rows)
        return;
    const QString code = item.edSecurityCode->Text().trimmed();
    // The other rows of the code, apart from the row in the dialog whether
    // or not the clone already holds it: the dialog checks the row before it
    // is posted.
    int others = 0;
    if (!code.isEmpty()) {
        // Rows are told apart by their key. If rows 7 and 9 hold the same code and row 9 is in the
        // dialog, only row 7 is counted and others is 1.
        const QString ownId = SummaryRowText(*rows, kRestId);
        TDataSetClone& rests = doc->tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next())
            if (SummaryRowText(rests, kSecurityCodeField) == code && SummaryRowText(rests, kRestId) != ownId)
                ++others;
    }
    // Appended, so messages already collected in the text are kept.
    text += SummaryItemIssues(code, others, false, item.edRest->text(), item.edDenominator->text());
}

void TfrmOlSummary::SecurityChanged(TfrmSummaryItem& item)
{
    const QString code = item.edSecurityCode->Text().trimmed();
    // Clearing the code also drops the recommendation, which lets the next code entered get one of
    // its own.
    if (code.isEmpty()) {
        item.RecommendRest = TBcd();
        return;
    }
    TDBOrder62* doc = Doc();
    // A recommendation is looked up only for a modern order that changes a list, when none is held
    // yet and the document reports no rest for the code. A reported rest that is not zero makes
    // the query needless.
    if (!doc || !Modern() || FDestination != o62dChange || !item.RecommendRest.isZero() || !ReportedRest(code).isZero())
        return;
    QString account = AccountCode();
    if (account.isEmpty())
        account = doc->AccountCode();
    // The section is compared through coalesce, so an order without a section also matches rows
    // where the column is null; a plain comparison with an empty text would miss them.
    const std::unique_ptr<TKVBQuery> open = OpenParamQuery(
        QStringLiteral("select open_rest from ol_corp_action_rests ocar where   ocar.corp_action_id = :P0 and   "
                       "ocar.SECURITY_C = :P1 and   ocar.DEPO_ACC_C = :P2 and   coalesce(ocar.section_code, '') = "
                       ":P3 and   ocar.REST_TYPE = '5' "),
        {doc->CorpActionId(), code, account, SectionCode()}, {ftInteger, ftString, ftString, ftString});
    // No row or a blank value leaves the recommendation at zero, so a later change of the code can
    // try again.
    if (open->Eof() || open->FBNS(QStringLiteral("open_rest")).trimmed().isEmpty())
        return;
    item.RecommendRest =
        RecommendedRest(SummaryDecimalOf(open->FBNS(QStringLiteral("open_rest"))), TSecurity62::GetSecurityDenominator(code));
}

bool TfrmOlSummary::SyntaxCheck()
{
    // The result starts from the base check and can only turn false from here on; the rules below
    // still run after a failed base check, so all their messages are collected at once.
    bool result = TfrmCustomList::SyntaxCheck();
    TDBOrder62* doc = Doc();
    TDataSet* rows = Rests();
    if (!doc || !rows || !rows->Active())
        return result;
    TSummaryKind kind;
    kind.reestr08 = Reestr08();
    kind.modern = Modern();
    kind.accountCode = AccountCode();
    if (TDataSet* header = doc->tblOrder62(); header && header->Active())
        if (const TField* date = header->FindField(QStringLiteral("record_date")); date && !date->IsNull())
            kind.recordDate = date->Value().toDate();
    // The rows are copied into plain values first and judged afterwards, so the rules need no
    // dataset and the cursor is back in place before messages are added.
    QList<TSummaryRow> summary;
    // The grid is cut off during the walk, otherwise it would follow the cursor through every row.
    // The normal end and the exception path both return to the bookmark and connect it again.
    ds()->SetEnabled(false);
    const TBookmark kept = rows->GetBookmark();
    try {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TSummaryRow row;
            row.code = SummaryRowText(*rows, kSecurityCodeField);
            row.stateRegi = SummaryRowText(*rows, QStringLiteral("state_regi"));
            row.shortName = SummaryRowText(*rows, QStringLiteral("short_name"));
            row.rest = SummaryRowDecimal(*rows, QStringLiteral("rest"));
            row.total = SummaryRowDecimal(*rows, QStringLiteral("total"));
            // The whole code, the denominator and the reported rest are looked up only for modern
            // orders with a code; in other rows they keep their initial values.
            if (kind.modern && !row.code.isEmpty()) {
                row.intCode = TSecurity62::GetSecurityIntCode(row.code);
                row.denominator = TSecurity62::GetSecurityDenominator(row.code);
                row.reportedRest = ReportedRest(row.code);
            }
            summary << row;
        }
    } catch (...) {
        if (rows->BookmarkValid(kept))
            rows->GotoBookmark(kept);
        ds()->SetEnabled(true);
        throw;
    }
    if (rows->BookmarkValid(kept))
        rows->GotoBookmark(kept);
    ds()->SetEnabled(true);
    for (const TSummaryIssue& issue : SummaryIssues(summary, kind)) {
        // A warning is listed with its page but does not fail the check. An error also carries the
        // security code and its field, which identify the row it concerns, and makes the result
        // false.
        if (issue.warning) {
            OrderSyntaxChecker().AddErrorInList(etWarning, issue.text, issue.pageIndex, grid);
            continue;
        }
        OrderSyntaxChecker().AddErrorInList(etError, issue.text, {issue.securityCode}, kSecurityCodeField, kNoPage,
                                            grid);
        result = false;
    }
    return result;
}

// --- the other orders of the corporate action ---

void TfrmOlSummary::InitCDS()
{
    FSecurities.clear();
    FOrders.clear();
    ShowOtherOrders();
}

QString TfrmOlSummary::DocumentInfo() const
{
    TDBOrder62* doc = Doc();
    if (!doc)
        return {};
    // The number and date are read from the database and formatted by the same function as for
    // other orders, so the document's own entries look alike in the list. A document without a
    // stored row gives an empty text.
    const std::unique_ptr<TKVBQuery> row =
        OpenParamQuery(QStringLiteral("select doc_num, doc_date from documents where doc_id = :P0"), {doc->DocId()},
                       {ftInteger});
    if (row->Eof())
        return {};
    return OtherOrderInfo(row->FBNS(QStringLiteral("doc_num")).trimmed(),
                          row->FieldByName(QStringLiteral("doc_date")).Value().toDate());
}

void TfrmOlSummary::RefreshOtherOrder()
{
    TDBOrder62* doc = Doc();
    // The panel is for an editable order that changes a list and is not of kind rltRestr08. In the
    // other cases nothing is queried and the lists keep their last content.
    if (!doc || doc->Destination() != o62dChange || FOnlyRead || Reestr08()) {
        pOtherOrder->hide();
        return;
    }
    // Each branch first fills FSecurities and FOrders and then calculates from them; reversed, the
    // totals would be those of the previous content.
    if (Modern()) {
        InitOtherOrder62Modern();
        RefreshCDSTotalModern();
    } else {
        InitOtherOrder();
        RefreshCDSCurrentOrder();
    }
    // Read after the branches because they set FOtherEditOrder, which tells whether the query
    // found other orders.
    pOtherOrder->setVisible(FOtherEditOrder && FVisibleOtherOrderSecurity);
}

// Fills the lists for an older order: its own securities, its own entry for each of them, and the
// entries of other orders still in preparation for the same corporate action. The query leaves out
// the document itself, as its figures come from the open rows.
void TfrmOlSummary::InitOtherOrder()
{
    FOtherEditOrder = true;
    FSecurities.clear();
    FOrders.clear();
    TDBOrder62* doc = Doc();
    if (!doc)
        return;
    FInitCDSDocId = doc->DocId();
    FInitKD = QString::number(doc->CorpActionId());
    // Statuses from being edited to sent: the orders still being prepared.
    const std::unique_ptr<TKVBQuery> others = OpenParamQuery(
        QStringLiteral("select   rs.doc_id as doc_id,   o62.message_function as message_function,   rs.security_code as "
                       "security_code,   d.doc_num, d.doc_date,   rs.added as added,   rs.deleted as deleted from   "
                       "((ol_order62_rest rs inner join ol_order62 o62 on rs.doc_id = o62.doc_id)   inner join "
                       "ol_corp_actions ca on o62.corp_action_id = ca.corp_action_id)   inner join documents d on "
                       "d.doc_id = o62.doc_id where  rs.doc_id <> :P0 and ca.corp_action_id = :P1 and d.doc_status in "
                       "(:P2, :P3, :P4, :P5, :P6) and d.keep_status = 'WORK' "),
        {doc->DocId(), doc->CorpActionId(), DocStatusToCode(TDocStatus::dsEdit), DocStatusToCode(TDocStatus::dsCheck),
         DocStatusToCode(TDocStatus::dsSign), DocStatusToCode(TDocStatus::dsLSend), DocStatusToCode(TDocStatus::dsSend)},
        {ftInteger, ftInteger, ftString, ftString, ftString, ftString, ftString});
    // With no other order both lists stay empty, and RefreshCDSTotal then writes no total into the
    // rows.
    if (others->Eof()) {
        FOtherEditOrder = false;
        ShowOtherOrders();
        return;
    }
    const QString ownInfo = DocumentInfo();
    QString ownFunction;
    if (TDataSet* header = doc->tblOrder62(); header && header->Active())
        ownFunction = SummaryRowText(*header, QStringLiteral("message_function"));
    TDataSetClone& rests = doc->tblClone(o62OrderRest);
    for (rests.First(); !rests.Eof(); rests.Next()) {
        const QString code = SummaryRowText(rests, kSecurityCodeField);
        // The starting value is the "rested" field, not "rest", so what was opened earlier is
        // already taken off. The opened part is left blank for that reason and counts as 0 in the
        // total.
        FSecurities.append({code, SummaryRowText(rests, QStringLiteral("rested")), {}, {}, {}, {}});
        // The quantities of the own entry stay blank here; RefreshCDSCurrentOrder finds it by the
        // document id and fills them from the current rows.
        FOrders.append({code, doc->DocId(), ownInfo, {}, {}, ownFunction});
    }
    for (; !others->Eof(); others->Next()) {
        const QString code = others->FBNS(QStringLiteral("security_code")).trimmed();
        const bool known = std::any_of(FSecurities.begin(), FSecurities.end(), [&](const TSecurityRow& s) {
            return s.securityCode.compare(code, Qt::CaseInsensitive) == 0;
        });
        // An order for a security this document does not contain is left out, since it has no row
        // in FSecurities to be added to.
        if (!known)
            continue;
        FOrders.append({code, others->FieldByName(QStringLiteral("doc_id")).AsInteger(),
                        OtherOrderInfo(others->FBNS(QStringLiteral("doc_num")).trimmed(),
                                       others->FieldByName(QStringLiteral("doc_date")).Value().toDate()),
                        others->FBNS(QStringLiteral("added")).trimmed(), others->FBNS(QStringLiteral("deleted")).trimmed(),
                        others->FBNS(QStringLiteral("message_function")).trimmed()});
    }
    ShowOtherOrders();
}

// Copies the quantities now in the rows into the document's own entries, so a change by the user
// reaches the totals without another query. The entries of other orders are not touched.
void TfrmOlSummary::RefreshCDSCurrentOrder()
{
    TDBOrder62* doc = Doc();
    if (doc) {
        TDataSetClone& rests = doc->tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next()) {
            const QString code = SummaryRowText(rests, kSecurityCodeField);
            for (TOrderRow& order : FOrders)
                if (order.docId == doc->DocId() && order.securityCode.compare(code, Qt::CaseInsensitive) == 0) {
                    order.add = SummaryRowText(rests, QStringLiteral("added"));
                    order.del = SummaryRowText(rests, QStringLiteral("deleted"));
                }
        }
    }
    RefreshCDSTotal();
}

void TfrmOlSummary::RefreshCDSTotal()
{
    const bool modern = Modern();
    for (TSecurityRow& security : FSecurities) {
        TBcd added;
        TBcd deleted;
        for (const TOrderRow& order : FOrders) {
            if (order.securityCode.compare(security.securityCode, Qt::CaseInsensitive) != 0)
                continue;
            // In an older order only entries with the function AMND are added up; the others are
            // still listed but leave the totals unchanged.
            if (!modern && order.messageFunction != QLatin1String("AMND"))
                continue;
            added += SummaryDecimalOf(order.add);
            deleted += SummaryDecimalOf(order.del);
        }
        security.totalAdd = added.toString();
        security.totalDel = deleted.toString();
        // The total is rest minus opened minus added plus deleted. With a rest of 100, nothing
        // opened, orders adding 30 and 20 and one deleting 5, it is 100 - 0 - 50 + 5 = 55.
        security.total =
            (SummaryDecimalOf(security.rest) - SummaryDecimalOf(security.opened) - added + deleted).toString();
    }
    TDataSet* rows = Rests();
    // Nothing is written into a closed or read-only dataset; the lists keep their totals and are
    // still shown.
    if (rows && rows->Active() && rows->CanModify() && !FSecurities.isEmpty()) {
        rows->CheckBrowseMode();
        const TBookmark kept = rows->GetBookmark();
        ds()->SetEnabled(false);
        try {
            for (const TSecurityRow& security : FSecurities) {
                if (!rows->Locate(kSecurityCodeField, security.securityCode, loCaseInsensitive))
                    continue;
                // Equal values are not written again, so the row is not needlessly edited. A blank
                // total also reads as 0 and is therefore tested apart: with a calculated 0 it
                // still gets its "0".
                if (SummaryDecimalOf(SummaryRowText(*rows, QStringLiteral("total"))) == SummaryDecimalOf(security.total) &&
                    !SummaryRowText(*rows, QStringLiteral("total")).isEmpty())
                    continue;
                SummaryEditRow(*rows);
                rows->FieldByName(QStringLiteral("total")).SetAsString(security.total);
                SummaryPostRow(*rows);
            }
        } catch (...) {
            ds()->SetEnabled(true);
            throw;
        }
        if (rows->BookmarkValid(kept))
            rows->GotoBookmark(kept);
        ds()->SetEnabled(true);
    }
    RefreshTotalRest();
    ShowOtherOrders();
}

// Fills the lists for a modern order from the executed orders of the corporate action, where
// InitOtherOrder takes those in preparation. The document is not excluded by its id, and the join
// with securities supplies the denominator of each code.
void TfrmOlSummary::InitOtherOrder62Modern()
{
    FSecurities.clear();
    FOrders.clear();
    TDBOrder62* doc = Doc();
    if (!doc)
        return;
    const std::unique_ptr<TKVBQuery> executed = OpenParamQuery(
        QStringLiteral("select   rs.security_code, rs.added, rs.deleted, rs.doc_id,   o62.message_function,   "
                       "d.doc_num, d.doc_date,   s.denominator from        ol_order62_rest rs   join ol_order62 o62 on "
                       "rs.doc_id = o62.doc_id   join documents d on d.doc_id = o62.doc_id   join securities s on "
                       "s.security_c = rs.security_code where       o62.corp_action_id = :P0   and d.keep_status = "
                       "'WORK'   and d.doc_status = :P1 order by rs.security_code, rs.doc_id"),
        {doc->CorpActionId(), DocStatusToCode(TDocStatus::dsExecute)}, {ftInteger, ftString});
    FOtherEditOrder = !executed->Eof();
    QList<TOtherOrderRow> orders;
    for (; !executed->Eof(); executed->Next()) {
        TOtherOrderRow order;
        order.securityCode = executed->FBNS(QStringLiteral("security_code")).trimmed();
        order.docId = executed->FieldByName(QStringLiteral("doc_id")).AsInteger();
        order.docInfo = OtherOrderInfo(executed->FBNS(QStringLiteral("doc_num")).trimmed(),
                                       executed->FieldByName(QStringLiteral("doc_date")).Value().toDate());
        order.messageFunction = executed->FBNS(QStringLiteral("message_function")).trimmed();
        order.added = SummaryDecimalOf(executed->FBNS(QStringLiteral("added")));
        order.deleted = SummaryDecimalOf(executed->FBNS(QStringLiteral("deleted")));
        order.denominator = SummaryDecimalOf(executed->FBNS(QStringLiteral("denominator")));
        orders << order;
        FOrders.append({order.securityCode, order.docId, order.docInfo, order.added.toString(),
                        order.deleted.toString(), order.messageFunction});
    }
    // The totals per security are worked out from the collected orders alone. The two callbacks
    // supply what only the document knows: the reported rest and whether a security takes part in
    // the corporate action.
    const QList<TOtherSecurityTotal> totals = ModernOtherOrderTotals(
        orders, [this](const QString& code) { return ReportedRest(code); },
        [doc](const QString& code) { return doc->SecurityPresentsInCA(code); });
    for (const TOtherSecurityTotal& t : totals)
        FSecurities.append({t.securityCode, t.rest.toString(), t.opened.toString(), t.totalAdd.toString(),
                            t.totalDel.toString(), t.total.toString()});
    ShowOtherOrders();
}

// Writes the three computed fields of each row. With executed orders adding 40 and deleting 10,
// opened is 30; a rest of 100 leaves rested at 70; with 20 added and 5 deleted by this order,
// total is 70 - 20 + 5 = 55.
void TfrmOlSummary::RefreshCDSTotalModern()
{
    TDataSet* rows = Rests();
    if (rows && rows->Active() && rows->CanModify() && !FSecurities.isEmpty()) {
        rows->CheckBrowseMode();
        const TBookmark kept = rows->GetBookmark();
        for (TSecurityRow& security : FSecurities) {
            const TBcd opened = SummaryDecimalOf(security.totalAdd) - SummaryDecimalOf(security.totalDel);
            // Stored before the row is searched for, so the list also holds the opened quantity of
            // a security that has no row in this order.
            security.opened = opened.toString();
            if (!rows->Locate(kSecurityCodeField, security.securityCode, loCaseInsensitive))
                continue;
            const TBcd rested = SummaryRowDecimal(*rows, QStringLiteral("rest")) - opened;
            const TBcd total =
                rested - SummaryRowDecimal(*rows, QStringLiteral("added")) + SummaryRowDecimal(*rows, QStringLiteral("deleted"));
            // A row whose values stand is left as it is: a document opened
            // again is not changed by being shown.
            const auto stands = [&rows](const char* field, const TBcd& value) {
                // A blank text does not stand even when the value is 0, so a new row gets its
                // zeros written once.
                const QString text = SummaryRowText(*rows, QLatin1String(field));
                return !text.trimmed().isEmpty() && SummaryDecimalOf(text) == value;
            };
            // The three fields are written together as soon as one of them differs, since rested
            // and total both follow from opened.
            if (stands("opened", opened) && stands("rested", rested) && stands("total", total))
                continue;
            SummaryEditRow(*rows);
            rows->FieldByName(QStringLiteral("opened")).SetAsString(opened.toString());
            rows->FieldByName(QStringLiteral("rested")).SetAsString(rested.toString());
            rows->FieldByName(QStringLiteral("total")).SetAsString(total.toString());
            SummaryPostRow(*rows);
        }
        if (rows->BookmarkValid(kept))
            rows->GotoBookmark(kept);
    }
    RefreshTotalRest();
    ShowOtherOrders();
}

void TfrmOlSummary::RefreshTotalRest()
{
    if (TDBOrder62* doc = Doc())
        doc->RefreshTotalRest();
}

void TfrmOlSummary::ShowOtherOrders()
{
    // Filling the table and setting its current cell would emit currentCellChanged and refill the
    // orders in between. The signals are held back and ShowOrdersOfSecurity is called once at the
    // end.
    const QSignalBlocker blocker(grSecurity);
    grSecurity->setRowCount(int(FSecurities.size()));
    // Table row and list index are the same number; ShowOrdersOfSecurity relies on this to find
    // the security of the current row.
    for (int r = 0; r < FSecurities.size(); ++r) {
        const TSecurityRow& s = FSecurities.at(r);
        const QString cells[] = {s.securityCode, s.totalAdd, s.totalDel, s.total};
        for (int c = 0; c < 4; ++c)
            grSecurity->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The first security is made current after each refill, so its orders are listed at once and
    // an earlier selection is not kept.
    if (!FSecurities.isEmpty())
        grSecurity->setCurrentCell(0, 0);
    grSecurity->resizeColumnsToContents();
    ShowOrdersOfSecurity();
}

void TfrmOlSummary::ShowOrdersOfSecurity()
{
    const int current = grSecurity->currentRow();
    // The index is checked against the list, as there may be no current row. The code is then
    // empty, and no order that has a code matches it.
    const QString code = current >= 0 && current < FSecurities.size() ? FSecurities.at(current).securityCode : QString();
    // The pointers lead into FOrders and hold only while that list is not changed, so they do not
    // leave this method.
    QList<const TOrderRow*> shown;
    for (const TOrderRow& order : FOrders)
        if (order.securityCode.compare(code, Qt::CaseInsensitive) == 0)
            shown << &order;
    grOrders->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const TOrderRow& o = *shown.at(r);
        const QString cells[] = {o.docInfo, o.messageFunction, o.add, o.del, o.securityCode};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Called for each cell, so the whole line of a NEWM order stands out, not just its
            // function.
            SummaryPaintNewm(item, o.messageFunction == QLatin1String("NEWM"));
            // The table takes ownership of the item and deletes the one that stood in the cell, so
            // refilling needs no clearing first.
            grOrders->setItem(r, c, item);
        }
    }
    grOrders->resizeColumnsToContents();
}
