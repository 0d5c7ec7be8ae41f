/*
 * Reads the errors recorded for a shareholder in a corporate action, either into a grid or as
 * plain text. Both ways share one query text and one list of values, which have to be built with
 * the same choice about the account. The grid keeps its query in FErrors and is taken off it
 * whenever that query is closed or destroyed. The text version opens a query of its own and needs
 * no frame.
 */
#include "ownerlists/editor/OlErrors.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KvbTable.h"
#include "coreui/ColumnFit.h"
#include "editing/controls/FilteredGrid.h"

#include <QHeaderView>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace {

// The newest report of each account of the corporate action counts; the
// shareholder's code, the action and the account are bound values.
QString OlErrorsSql(bool withAccount)
{
    // The inner query takes the highest report_id per account as the newest: if account A has
    // reports 5 and 9 and account B has 7, rows of 9 and 7 are returned. Only reports with rows in
    // the check list compete. In SQL a null result fails the <> test, so such rows are left out
    // along with "R".
    QString sql = QStringLiteral(
        "select cklst.ol_cacklst_id, cklst.error_text, cklst.field_name, cklst.field_desc\n"
        "from ol_corp_action_cklst cklst\n"
        "join (select er.corp_action_id, ord.account_code, max(er.report_id) report_id\n"
        "      from ol_corp_action_cklst er\n"
        "      join reports r on r.doc_id = er.doc_id\n"
        "      join ol_order62 ord on ord.doc_id = r.order_doc_id\n"
        "      group by er.corp_action_id, ord.account_code) tbl\n"
        "  on tbl.corp_action_id = cklst.corp_action_id and tbl.report_id = cklst.report_id\n"
        "where cklst.corp_action_id = :P0 and cklst.shareholde = :P1 and cklst.result <> 'R'");
    if (withAccount)
        sql += QStringLiteral("\n  and tbl.account_code = :P2");
    return sql + QStringLiteral("\norder by cklst.ol_cacklst_id");
}

// The order of the values follows :P0, :P1 and :P2. The third is added only for a non-empty
// account, to go with the condition that OlErrorsSql adds.
QVariantList OlErrorsValues(int corpActionId, const QString& shareholderCode, const QString& accountCode)
{
    QVariantList values{corpActionId, shareholderCode};
    if (!accountCode.isEmpty())
        values << accountCode;
    return values;
}

const std::pair<const char*, const char*> kOlErrorsColumns[] = {
    {"error_text", "Описание"},
    {"field_name", "Имя поля"},
    {"field_desc", "Наименование поля"},
};

} // namespace

TfrmOlErrors::TfrmOlErrors(QWidget* parent)
    : TFrameBaseTypeF(parent), FErrors(std::make_unique<TKVBADOQuery>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("frmOlErrors"));
    FErrors->SetReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grdUnregisterList = new TFiltereddxDBGrid(this);
    grdUnregisterList->setObjectName(QStringLiteral("grdUnregisterList"));
    grdUnregisterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUnregisterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUnregisterList->verticalHeader()->hide();
    grdUnregisterList->SetShowTooltips(stIfNeed);
    layout->addWidget(grdUnregisterList);
}

TfrmOlErrors::~TfrmOlErrors()
{
    // The grid is a child widget and outlives the members, so it must drop the query before
    // FErrors is freed.
    grdUnregisterList->SetDataSet(nullptr);
}

// The corporate action comes from SetCorpActionId, which has to be called first; until then the id
// is -1.
void TfrmOlErrors::ShowErrorsForShareholder(const QString& shareholderCode, const QString& accountCode)
{
    // The grid is detached first so that it does not follow the query while it is closed and
    // reopened.
    grdUnregisterList->SetDataSet(nullptr);
    FErrors->Close();
    ReopenParamQuery(*FErrors, OlErrorsSql(!accountCode.isEmpty()),
                     OlErrorsValues(FCorpAction, shareholderCode.trimmed(), accountCode.trimmed()));
    // Reopening brings new fields, so captions and visibility are set each time; a column that is
    // not found is skipped.
    for (const auto& [column, caption] : kOlErrorsColumns)
        if (TField* field = FErrors->FindField(QLatin1String(column)))
            field->SetDisplayLabel(QString::fromUtf8(caption));
    if (TField* key = FErrors->FindField(QStringLiteral("ol_cacklst_id")))
        key->SetVisible(false);
    // The grid gets the query only after the labels are set, and the widths are fitted last
    // because they depend on those captions.
    grdUnregisterList->SetDataSet(FErrors.get());
    FitColumnsToCaptions(grdUnregisterList->horizontalHeader());
}

QString TfrmOlErrors::GetErrors(int corpActionId, const QString& shareholderCode, const QString& accountCode)
{
    // The account is trimmed for the test as well as for the value, so one made of blanks counts
    // as no account.
    const std::unique_ptr<TKVBQuery> errors =
        OpenParamQuery(OlErrorsSql(!accountCode.trimmed().isEmpty()),
                       OlErrorsValues(corpActionId, shareholderCode.trimmed(), accountCode.trimmed()));
    QStringList lines;
    // The three texts go into one arg call, which fills all places in a single pass; a "%2" inside
    // an error text is therefore left as it is.
    for (errors->First(); !errors->Eof(); errors->Next())
        lines << QStringLiteral("- %1 (%2 [%3])")
                     .arg(errors->FieldByName(QStringLiteral("error_text")).AsString().trimmed(),
                          errors->FieldByName(QStringLiteral("field_desc")).AsString().trimmed(),
                          errors->FieldByName(QStringLiteral("field_name")).AsString().trimmed());
    return lines.join(QLatin1Char('\r'));
}
