/*
 * Adds the exchange with Excel to the list of distributions. Saving walks the rows with a second
 * cursor and writes one line for each. Loading, started from the menu or by a dropped file, runs
 * through LoadFromExcel and ReadRows, which append rows to the list and their deal groups to the
 * group dataset. The two datasets are treated as one unit: their filters are off during the load,
 * their state is recorded first, and an error at any line brings both back. Errors travel as
 * exceptions up to the menu and drop handlers, which report them.
 */
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"

#include "core/MsgDialogs.h"
#include "coreui/ZeltStartup.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "coreui/Progress.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "platform/spreadsheet/ExcelException.h"
#include "platform/spreadsheet/ExcelLoader.h"
#include "platform/spreadsheet/ExcelSaver.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

QString Header_Order18MARKMarkupsV2(TMarkColumn column)
{
    return Order18MarkExcelHeader(column);
}

// The datasets' filters and controls as they were, put back however the work ends.
class TDataSetsHeld
{
public:
    explicit TDataSetsHeld(std::vector<TDataSet*> dataSets) : m_dataSets(std::move(dataSets))
    {
        // Any edit is settled before the filter is touched, and the filter is noted before it goes
        // off. The notes keep the order of m_dataSets, as the destructor pairs them by index.
        for (TDataSet* d : m_dataSets) {
            d->CheckBrowseMode();
            m_filters.push_back({d->Filter(), d->Filtered()});
            d->DisableControls();
            d->SetFiltered(false);
        }
    }
    ~TDataSetsHeld()
    {
        // The filter's text goes back before its switch, so the old condition is the one that
        // takes effect. Controls are enabled last and then meet the restored view, one
        // EnableControls for each DisableControls.
        for (size_t i = 0; i < m_dataSets.size(); ++i) {
            m_dataSets[i]->SetFilter(m_filters[i].first);
            m_dataSets[i]->SetFiltered(m_filters[i].second);
            m_dataSets[i]->EnableControls();
        }
    }
    // A copy would restore the filters and enable the controls a second time.
    TDataSetsHeld(const TDataSetsHeld&) = delete;
    TDataSetsHeld& operator=(const TDataSetsHeld&) = delete;

private:
    std::vector<TDataSet*> m_dataSets;
    std::vector<std::pair<QString, bool>> m_filters;
};

} // namespace

TOrder18MARKMarkupsV2Frame::TOrder18MARKMarkupsV2Frame(QWidget* parent)
    : TOrder18MARKMarkupsV2Frame(parent, TMarkFormat::V2)
{
}

TOrder18MARKMarkupsV2Frame::TOrder18MARKMarkupsV2Frame(QWidget* parent, TMarkFormat format)
    : TOrder18MARKMarkupsFrame(parent, format)
{
    auto* menu = new QMenu(this);
    SaveToExcelAction = menu->addAction(QStringLiteral("Маркирование: в Excel"));
    LoadFromExcelAction = menu->addAction(QStringLiteral("Маркирование: из Excel"));
    menu->addSeparator();
    connect(SaveToExcelAction, &QAction::triggered, this, [this] {
        // Qt does not support exceptions leaving a slot, so a failed save is reported here; the
        // load handler catches its own.
        try {
            SaveToExcel();
        } catch (const std::exception& error) {
            ReportException(error);
        }
    });
    connect(LoadFromExcelAction, &QAction::triggered, this, [this] { OnMenuLoadFromExcel(); });
    grid->SetPopupMenu(menu);
}

TOrder18MARKMarkupsV2Frame::~TOrder18MARKMarkupsV2Frame() = default;

void TOrder18MARKMarkupsV2Frame::SetReadOnly(bool value)
{
    TOrder18MARKMarkupsFrame::SetReadOnly(value);
    // Saving changes nothing in the order and stays available in a read-only list. A dropped file
    // does not pass through this action, so LoadFromExcel tests ReadOnly() itself.
    LoadFromExcelAction->setEnabled(!value);
}

QString TOrder18MARKMarkupsV2Frame::SaveToExcel()
{
    TExcelSaver saver;
    std::vector<TColumnInfo> columns;
    // AddRow fills its cells by position, so the values below must keep the order of this table.
    for (const TMarkExcelColumn& c : kOrder18MarkExcelColumns)
        columns.push_back({QString::fromUtf8(c.header), c.width});
    saver.CreateColumns(columns);
    TDataSet* d = ds()->DataSet();
    // Without an open dataset the workbook still opens, with its headers and no rows.
    if (d && d->Active()) {
        d->CheckBrowseMode();
        // A second cursor: the list and the deal groups stay where they are.
        TDataSetClone rows(*d, TCloneRows::Held);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const auto text = [&rows](const char* field) {
                return rows.FieldByName(QString::fromLatin1(field)).AsString();
            };
            // The rule goes out as its stored code, which ReadRows takes back as Y or N, not as
            // the text the grid shows. Trimming the name removes the single space that
            // SecurityName keeps for an unknown code.
            saver.AddRow({text("priority"), text("mark_type"), text("rule"),
                          AgreementsText(rows.FieldByName(QStringLiteral("order_markup_id")).AsInteger()),
                          text("acc_code"), text("section_code"), text("security_code"),
                          SecurityName(text("security_code")).trimmed(), text("acc_delivery"), text("sec_delivery"),
                          text("quantity1")});
        }
    }
    return saver.ShowExcelDocument([](const QString& file) { GetDesktopOpener().Open(file); });
}

void TOrder18MARKMarkupsV2Frame::OnMenuLoadFromExcel()
{
    const QStringList files = FileDialogs().OpenFiles(
        QStringLiteral("Файлы Excel (*.xls; *.xlsx)|*.xls;*.xlsx"), QString(), false);
    if (files.isEmpty())
        return;
    try {
        LoadFromExcel(files.first());
    } catch (const std::exception& error) {
        ReportException(error);
    }
}

void TOrder18MARKMarkupsV2Frame::OnDropLoadFromExcel(const QString& fileName)
{
    if (!MsgYesNo(Order18MarkDropQuestion(fileName), this))
        return;
    try {
        LoadFromExcel(fileName);
    } catch (const std::exception& error) {
        ReportException(error);
    }
}

const QStringList& TOrder18MARKMarkupsV2Frame::LoadSUOCodes()
{
    if (!FSUOList) {
        QStringList codes;
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(QStringLiteral("select agreem_rule_code code from suo_agreem_rule where in_use = 'Y' "));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName(QStringLiteral("code")).AsString().trimmed();
        // Stored only after the whole query was read, so a failed query leaves the list unset and
        // the next call asks again. Once set it is kept for later loads, and codes activated
        // afterwards are not seen by this frame.
        FSUOList = codes;
    }
    return *FSUOList;
}

QString TOrder18MARKMarkupsV2Frame::ValidateAgreementCode(const QString& code, int row)
{
    const QStringList& active = LoadSUOCodes();
    if (const auto error = Order18MarkAgreementCodeError(code, row, active))
        throw TExcelException(*error);
    // The code is returned in the reference list's spelling: with "AB1" in the list, "ab1" from
    // the workbook is stored as "AB1".
    for (const QString& known : active)
        if (known.compare(code, Qt::CaseInsensitive) == 0)
            return known;
    return code;
}

void TOrder18MARKMarkupsV2Frame::CheckSecurity(const QString& code, int row) const
{
    // The workbook's value is bound, never put into the statement's text.
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(QStringLiteral("select distinct 1 from v_securities where security_c = :code"));
    q.ParamByName(QStringLiteral("code")).Value = code;
    q.Open();
    // The query yields one row at most, and its presence is the whole answer. ReadRows does not
    // call this for an empty code, since the security may be left out.
    if (q.IsEmpty())
        throw TExcelException(Order18MarkUnknownSecurityMessage(code, row));
}

// Each workbook line becomes one row and one or more groups, tied by the same order_markup_id. An
// exception can leave a record half filled or a row without its groups; the caller has to cancel
// and restore, as LoadFromExcel does.
void TOrder18MARKMarkupsV2Frame::ReadRows(TExcelLoader& loader, bool& fieldsDropped)
{
    TDataSet& rows = *ds()->DataSet();
    TDataSet& groups = *FAgreementDataSet;
    const int docId = IndexList()->GetIndex(QStringLiteral("doc_id"));
    const auto column = [](TMarkColumn c) { return Header_Order18MARKMarkupsV2(c); };
    const int lastRow = std::max(loader.LastRow(), 2);
    while (loader.ReadNextRow()) {
        const int row = loader.CurrentRow();
        ShowGauge(row * 100 / lastRow, QStringLiteral("Загрузка из Excel: строка %1").arg(row));
        const int markupId = GetNextID();
        rows.Append();
        rows.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        rows.FieldByName(QStringLiteral("order_markup_id")).SetAsInteger(markupId);
        rows.FieldByName(QStringLiteral("priority"))
            .SetAsString(loader.GetRequiredIntegerValue(column(TMarkColumn::Priority), 6));
        rows.FieldByName(QStringLiteral("mark_type"))
            .SetAsString(loader.GetListValue(column(TMarkColumn::MarkType), {"CRED", "DEBT", "ALL"}));
        const QString rule = loader.GetListValue(column(TMarkColumn::Rule), {"Y", "N"});
        rows.FieldByName(QStringLiteral("rule")).SetAsString(rule);
        rows.FieldByName(QStringLiteral("acc_code"))
            .SetAsString(loader.GetRequiredStringValue(column(TMarkColumn::Account), 12));
        rows.FieldByName(QStringLiteral("section_code"))
            .SetAsString(loader.GetStringValue(column(TMarkColumn::Section), 17));
        const QString security = loader.GetStringValue(column(TMarkColumn::Security), 0);
        if (!security.isEmpty())
            CheckSecurity(security, row);
        rows.FieldByName(QStringLiteral("security_code")).SetAsString(security);
        const QString accDelivery = loader.GetStringValue(column(TMarkColumn::DeliveryAccount), 12);
        const QString secDelivery = loader.GetStringValue(column(TMarkColumn::DeliverySection), 17);
        const QString quantity = loader.GetIntegerValue(column(TMarkColumn::Quantity), 20);
        // An excluding row keeps no delivery or quantity. If its line has a quantity of 100, the
        // value is not stored and the flag is raised; once raised, it stays so for the rest of the
        // load.
        if (rule == kOrder18MarkExcludeRule) {
            fieldsDropped = fieldsDropped || !accDelivery.isEmpty() || !secDelivery.isEmpty() || !quantity.isEmpty();
        } else {
            rows.FieldByName(QStringLiteral("acc_delivery")).SetAsString(accDelivery);
            rows.FieldByName(QStringLiteral("sec_delivery")).SetAsString(secDelivery);
            rows.FieldByName(QStringLiteral("quantity1")).SetAsString(quantity);
        }
        rows.Post();
        const QString cell = loader.GetValue(column(TMarkColumn::Groups));
        const QStringList codes = Order18MarkSplitGroups(cell);
        // The row is already posted here, so a line without groups depends on the caller's restore
        // to take its row out again.
        if (codes.isEmpty())
            throw TExcelException(
                QStringLiteral("Отсутствует обязательное для заполнения поле.\nСтолбец \"%1\", строка %2.")
                    .arg(column(TMarkColumn::Groups))
                    .arg(row));
        // A cell with three codes gives three group records with the row's markupId, each with its
        // own order_agr_id from the counter.
        for (const QString& code : codes) {
            const QString known = ValidateAgreementCode(code, row);
            groups.Append();
            groups.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
            groups.FieldByName(QStringLiteral("order_markup_id")).SetAsInteger(markupId);
            groups.FieldByName(QStringLiteral("order_agr_id")).SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("order_agr_id")));
            groups.FieldByName(QStringLiteral("code")).SetAsString(known);
            groups.Post();
        }
    }
}

void TOrder18MARKMarkupsV2Frame::LoadFromExcel(const QString& fileName)
{
    if (ReadOnly())
        return;
    if (fileName.trimmed().isEmpty()) {
        MsgWarning(Order18MarkNoFileMessage(), this);
        return;
    }
    if (!QFileInfo::exists(fileName)) {
        MsgWarning(Order18MarkFileMissingMessage(fileName), this);
        return;
    }
    // The saved state is taken from batch queries, so both datasets must be of that type and open;
    // otherwise the load ends without a change.
    auto* rows = dynamic_cast<TKVBBatchQuery*>(ds()->DataSet());
    auto* groups = dynamic_cast<TKVBBatchQuery*>(FAgreementDataSet);
    if (!rows || !groups || !rows->Active() || !groups->Active())
        return;
    bool fieldsDropped = false;
    {
        // The block sets the order of the ending: a failed load is restored while the filters are
        // still off, and the filters and controls are back before the buttons and the grid are
        // refreshed below.
        TDataSetsHeld held({rows, groups});
        // Everything the lists hold, pending changes included, for a workbook that fails.
        TBatchState before({rows, groups});
        rows->Last();
        groups->Last();
        // Does not return. The unfinished records are cancelled before the saved state is put
        // back, and the new exception leaves the function because the handlers beside the calling
        // one do not catch it.
        const auto fail = [&](const QString& text) {
            HideGauge();
            rows->Cancel();
            groups->Cancel();
            before.Restore();
            throw Exception(text);
        };
        try {
            TExcelLoader loader;
            loader.LoadFromFile(fileName);
            QStringList names;
            // The security's name is written on saving but not asked for on loading, as the list
            // derives it from the code.
            for (const TMarkExcelColumn& c : kOrder18MarkExcelColumns)
                if (c.column != TMarkColumn::SecurityName)
                    names << QString::fromUtf8(c.header);
            loader.ReadColumns(names);
            ReadRows(loader, fieldsDropped);
        } catch (const TExcelException& error) {
            // The flag is true for errors raised as TExcelException, such as an unknown security
            // or an empty group cell, and false for other failures.
            fail(Order18MarkImportFailure(error.message(), true));
        } catch (const Exception& error) {
            fail(Order18MarkImportFailure(error.message(), false));
        } catch (const std::exception& error) {
            fail(Order18MarkImportFailure(QString::fromUtf8(error.what()), false));
        }
        HideGauge();
    }
    // Reached only after a complete load, so a failed one does not mark the order as modified.
    UpdateButtons();
    SetModified(true);
    AfterChange();
    // One message for the whole load, however many excluding rows lost values.
    if (fieldsDropped)
        MsgInfo(Order18MarkDroppedFieldsMessage(), this);
}
