/*
 * Shows an order's change rules in a grid, turning stored codes into text and keeping each rule's
 * addresses in step with the rule. SetDataSet hangs text handlers on the dataset's fields, and
 * these read code tables, cached name queries or the address rows whenever a text is asked for.
 * The base list drives copying and deletion, which reach the addresses through CopyDependents and
 * the OnBeforeDelete handler. FEmailDataSet is shared with the edit form and comes from outside;
 * reading, deleting and copying addresses do nothing while it is absent or closed.
 */
#include "pages/orders-operations/reports97/Order97ChangeRulesFrame.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/locks/CounterList.h"
#include "editing/controls/DataSource.h"
#include "pages/orders-operations/reports97/Order97ChangeRuleForm.h"
#include "pages/orders-operations/reports97/Order97Lookups.h"
#include "pages/orders-operations/reports97/Order97Rules.h"

#include <utility>
#include <vector>

namespace {

const QString kKey_Order97ChangeRules = QStringLiteral("order_change_rule_id");

// Switches a filtered dataset's filter off while the addresses of every rule
// are read, and on again.
struct TFilterOff_Order97ChangeRules
{
    TDataSet& d;
    bool off;
    // The decision is taken once and kept in off, so the destructor undoes only what the
    // constructor did. A dataset in the middle of an edit or insert keeps its filter.
    explicit TFilterOff_Order97ChangeRules(TDataSet& dataSet)
        : d(dataSet)
        , off(dataSet.Filtered() && dataSet.State() == dsBrowse)
    {
        if (off)
            d.SetFiltered(false);
    }
    // Runs on every way out of the scope, exceptions included, so a caller cannot leave the filter
    // switched off.
    ~TFilterOff_Order97ChangeRules()
    {
        if (off)
            d.SetFiltered(true);
    }
};

} // namespace

TOrder97ChangeRulesFrame::TOrder97ChangeRulesFrame(QWidget* parent)
    : TOrder97PriorityList(parent, QStringLiteral("priority"))
{
    setObjectName(QStringLiteral("ChangeRulesFrame"));
    SetLabelCaption(QStringLiteral("Изменение стандартного порядка формирования и отправки отчетов:"));
    // Field, caption and width of each column. The name columns and emails_text hold no stored
    // value: the page selects them as nulls, and the handlers set in SetDataSet supply their text.
    static const TColumnDesc kColumns[] = {
        {"priority", "Приоритет", 5},
        {"prolong", "Продолжить обработку", 6},
        {"depo_acc_c", "Номер счёта депо", 7},
        {"sec_c", "Номер раздела / субсчета депо", 8},
        {"direction", "Направление", 6},
        {"report_group", "Группа отчетов / документов", 8},
        {"report_type", "Тип отчёта / документа", 6},
        {"report_type_name", "Наименование типа отчёта / документа", 9},
        {"instr_type", "Тип поручения", 5},
        {"instr_type_name", "Наименование типа поручения", 9},
        {"oper_type", "Тип действия", 7},
        {"reciv_new", "Новый получатель", 6},
        {"reciv_name", "Наименование получателя", 8},
        {"send_mode", "Способ отправки", 6},
        {"emails_text", "E-mail адреса", 10},
        {"no_encrypt", "Без шифрования", 4},
        {"reciv_bic", "BIC получателя", 6},
    };
    AddColumns(kColumns);
    // The handler takes the key from the current row, so it has to run while the rule still
    // exists.
    OnBeforeDelete = [this](QObject*) { DeleteRuleEmails(); };
}

TOrder97ChangeRulesFrame::~TOrder97ChangeRulesFrame() = default;

void TOrder97ChangeRulesFrame::SetDataSet(TDataSet* DataSet)
{
    TOrder97PriorityList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder97ChangeRuleForm>());
    SetIDFieldName(kKey_Order97ChangeRules);
    if (!DataSet)
        return;
    // Wraps a code-to-text function as a field's text handler. The function is captured by value
    // because the handler outlives this call. With displayText false the raw code comes back, so
    // only the shown text is translated. A field missing from the dataset is passed over.
    const auto coded = [DataSet](const char* name, auto text) {
        if (TField* field = DataSet->FindField(QString::fromLatin1(name)))
            field->OnGetText = [text](const TField& f, bool displayText) {
                return displayText ? text(f.AsString()) : f.AsString();
            };
    };
    coded("prolong", [](const QString& v) { return O97GridText(kO97Prolong, v); });
    coded("direction", [](const QString& v) { return O97GridText(kO97Directions, v); });
    coded("report_group", [](const QString& v) { return Order97ReportGroupGridText(v); });
    coded("oper_type", [](const QString& v) { return O97GridText(kO97OperTypes, v); });
    coded("send_mode", [](const QString& v) { return O97GridText(kO97SendModes, v); });
    coded("no_encrypt", [](const QString& v) { return O97GridText(kO97NoEncrypt, v); });
    // The names are expressions of the rules' statement: shown, never written.
    const auto named = [this, DataSet](const char* name, const char* codeField, QHash<QString, QString>* cache,
                                       QString sql) {
        if (TField* field = DataSet->FindField(QString::fromLatin1(name)))
            field->OnGetText = [this, codeField, cache, sql](const TField& f, bool) {
                return CachedName(*cache, sql, f.DataSet().FieldByName(QString::fromLatin1(codeField)).AsString());
            };
    };
    named("report_type_name", "report_type", &FReportTypeNames, O97ReportTypeNameSql());
    named("instr_type_name", "instr_type", &FOrderTypeNames, O97OrderTypeNameSql());
    named("reciv_name", "reciv_new", &FReceiverNames, O97ReceiverNameSql());
    if (TField* emails = DataSet->FindField(QStringLiteral("emails_text")))
        emails->OnGetText = [this](const TField& f, bool) {
            const TDataSet& row = f.DataSet();
            return EmailsText(row.FieldByName(kKey_Order97ChangeRules).AsInteger(),
                              row.FieldByName(QStringLiteral("doc_id")).AsInteger());
        };
}

// Walks a clone, so the address dataset's own cursor does not move while texts are fetched. Blank
// addresses are dropped: A, a blank and B give "A, B". A closed or absent dataset gives an empty
// string.
QString TOrder97ChangeRulesFrame::EmailsText(int ruleId, int docId) const
{
    if (!FEmailDataSet || !FEmailDataSet->Active())
        return {};
    // Declared before the clone and so destroyed after it: the filter returns only once the clone
    // is gone.
    TFilterOff_Order97ChangeRules filterOff(*FEmailDataSet);
    QStringList addresses;
    TDataSetClone all(*FEmailDataSet, TCloneRows::Held);
    for (all.First(); !all.Eof(); all.Next()) {
        if (all.FieldByName(kKey_Order97ChangeRules).AsInteger() != ruleId ||
            all.FieldByName(QStringLiteral("doc_id")).AsInteger() != docId)
            continue;
        const QString address = all.FieldByName(QStringLiteral("email_name")).AsString().trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses.join(QStringLiteral(", "));
}

void TOrder97ChangeRulesFrame::DeleteRuleEmails()
{
    TDataSet* rules = ds()->DataSet();
    // An empty rule list has no current key to delete by.
    if (!FEmailDataSet || !FEmailDataSet->Active() || !rules || rules->RecordCount() == 0)
        return;
    DeleteO97Emails(*FEmailDataSet, rules->FieldByName(kKey_Order97ChangeRules).AsInteger());
}

void TOrder97ChangeRulesFrame::CopyDependents(int sourceKey, int copyKey)
{
    if (!FEmailDataSet || !FEmailDataSet->Active())
        return;
    TDataSet& d = *FEmailDataSet;
    // Has to precede filterOff, which acts only on a dataset in browse state; with an edit still
    // open the filter would go on hiding rows from the loop.
    d.CheckBrowseMode();
    TFilterOff_Order97ChangeRules filterOff(d);
    // The source rows are gathered first because Append moves the cursor that the loop walks with.
    // Copying rule 5 with two addresses to key 9 collects two pairs, then adds two rows under 9
    // and leaves those of rule 5 alone.
    std::vector<std::pair<int, QString>> source;
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName(kKey_Order97ChangeRules).AsInteger() == sourceKey)
            source.emplace_back(d.FieldByName(QStringLiteral("doc_id")).AsInteger(),
                                d.FieldByName(QStringLiteral("email_name")).AsString());
    for (const auto& [docId, address] : source) {
        d.Append();
        // email_id is the key field of the page's address query, so each copied address draws a
        // new one.
        d.FieldByName(QStringLiteral("email_id")).SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("email_id")));
        d.FieldByName(kKey_Order97ChangeRules).SetAsInteger(copyKey);
        d.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        d.FieldByName(QStringLiteral("email_name")).SetAsString(address);
        d.Post();
    }
}

void TOrder97ChangeRulesFrame::HandOver(TfrmDirectoryItemBase* editor) const
{
    // A null editor, or one of another class, fails the cast and is left alone.
    if (auto* form = dynamic_cast<TOrder97ChangeRuleForm*>(editor))
        form->SetInitiator(FInitiatorCode, FEmailDataSet);
}

void TOrder97ChangeRulesFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base takes the pointer by reference and may set it, so the hand-over has to follow.
    TOrder97PriorityList::UpdateEditDialog(editor);
    HandOver(editor);
}

void TOrder97ChangeRulesFrame::PrepareToSytaxCheck()
{
    TOrder97PriorityList::PrepareToSytaxCheck();
    // The dialog used for checking needs the same initiator and addresses as the one the user
    // edits in.
    HandOver(EditDialogForSyntaxCheck);
}
