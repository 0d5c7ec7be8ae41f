/*
 * Shows the SWIFT report settings of order 97 in a grid and hands the initiator code to their
 * editor. The constructor lays out the columns, SetDataSet then hangs text handlers on the fields
 * of the dataset, and the two editor hooks pass the code on through HandOver. Code columns get
 * their texts from the rules' tables, name columns from SQL statements whose results are cached in
 * the frame, so the handlers may run only while the frame lives.
 */
#include "pages/orders-operations/reports97/Order97SwiftReportsFrame.h"

#include "core/data/DataSet.h"
#include "pages/orders-operations/reports97/Order97Lookups.h"
#include "pages/orders-operations/reports97/Order97Rules.h"
#include "pages/orders-operations/reports97/Order97SwiftReportForm.h"

TOrder97SwiftReportsFrame::TOrder97SwiftReportsFrame(QWidget* parent)
    : TOrder97PriorityList(parent, QStringLiteral("s_priority"))
{
    setObjectName(QStringLiteral("SwiftReportsFrame"));
    SetLabelCaption(QStringLiteral("Особенности отправки SWIFT отчетов"));
    // SetDataSet finds its fields by these same names; a name changed here alone leaves the column
    // without its text handler.
    static const TColumnDesc kColumns[] = {
        {"s_priority", "Приоритет", 5},
        {"s_prolong", "Продолжить обработку", 6},
        {"s_depo_acc_c", "Номер счёта депо", 7},
        {"s_sec_c", "Номер раздела / субсчета депо", 8},
        {"s_direction", "Направление", 6},
        {"s_report_type", "Тип отчёта / документа", 6},
        {"s_report_type_name", "Наименование типа отчёта / документа", 9},
        {"s_instr_type", "Тип поручения", 5},
        {"s_instr_type_name", "Наименование типа поручения", 9},
        {"s_swift_type", "Тип SWIFT сообщения", 6},
        {"s_swift_type_name", "Наименование типа SWIFT сообщения", 9},
        {"s_oper_type", "Тип действия", 7},
        {"s_sabst_swift_type", "Тип замещающего SWIFT сообщения", 6},
        {"s_sabst_swift_type_name", "Наименование типа SWIFT сообщения", 9},
    };
    AddColumns(kColumns);
}

TOrder97SwiftReportsFrame::~TOrder97SwiftReportsFrame() = default;

void TOrder97SwiftReportsFrame::SetDataSet(TDataSet* DataSet)
{
    // The base call, the editor class and the key field come before the null test, so they are set
    // even when the dataset is taken away.
    TOrder97PriorityList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder97SwiftReportForm>());
    SetIDFieldName(QStringLiteral("order_swift_report_id"));
    if (!DataSet)
        return;
    // With displayText false the raw code goes out, so only the shown text is translated and the
    // stored value stays a code.
    const auto coded = [DataSet](const char* name, auto text) {
        if (TField* field = DataSet->FindField(QString::fromLatin1(name)))
            field->OnGetText = [text](const TField& f, bool displayText) {
                return displayText ? text(f.AsString()) : f.AsString();
            };
    };
    coded("s_prolong", [](const QString& v) { return O97GridText(kO97Prolong, v); });
    coded("s_direction", [](const QString& v) { return O97GridText(kO97Directions, v); });
    coded("s_oper_type", [](const QString& v) { return O97GridText(kO97SwiftOperTypes, v); });
    // The names are expressions of the settings' statement: shown, never written.
    const auto named = [this, DataSet](const char* name, const char* codeField, QHash<QString, QString>* cache,
                                       QString sql) {
        // The handler ignores the field's own value and looks the name up by the code in the same
        // row, so a changed code changes the name at once.
        if (TField* field = DataSet->FindField(QString::fromLatin1(name)))
            field->OnGetText = [this, codeField, cache, sql](const TField& f, bool) {
                return CachedName(*cache, sql, f.DataSet().FieldByName(QString::fromLatin1(codeField)).AsString());
            };
    };
    named("s_report_type_name", "s_report_type", &FReportTypeNames, O97ReportTypeNameSql());
    named("s_instr_type_name", "s_instr_type", &FOrderTypeNames, O97OrderTypeNameSql());
    named("s_swift_type_name", "s_swift_type", &FSwiftTypeNames, O97SwiftTypeNameSql());
    // Shares its cache with the column above, which is right only because both use the same name
    // statement.
    named("s_sabst_swift_type_name", "s_sabst_swift_type", &FSwiftTypeNames, O97SwiftTypeNameSql());
}

void TOrder97SwiftReportsFrame::HandOver(TfrmDirectoryItemBase* editor) const
{
    // A null editor or one of another class is passed over.
    if (auto* form = dynamic_cast<TOrder97SwiftReportForm*>(editor))
        form->SetInitiator(FInitiatorCode);
}

void TOrder97SwiftReportsFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The editor comes by reference and the base may replace it, so the code is handed over
    // afterwards.
    TOrder97PriorityList::UpdateEditDialog(editor);
    HandOver(editor);
}

void TOrder97SwiftReportsFrame::PrepareToSytaxCheck()
{
    TOrder97PriorityList::PrepareToSytaxCheck();
    // The syntax check works with a form of its own, which needs the initiator code as well.
    HandOver(EditDialogForSyntaxCheck);
}
