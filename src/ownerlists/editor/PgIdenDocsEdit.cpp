/*
 * Builds the editor for an identity document's number, type code and name, and declares its
 * checks. The constructor creates the controls and their handlers; SetChecks ties the type code to
 * the IDTP dictionary and makes number and type required. Leaving the number or settling the type
 * asks for the checks to be refreshed, but not while a batch check runs or no data set is bound.
 * The captions used in the checks are read from the labels on the form.
 */
#include "ownerlists/editor/PgIdenDocsEdit.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/BlockTypeRules.h"
#include "ownerlists/editor/ChoiceOnlyCodeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString PgIdenCaption(const QLabel* label)
{
    // Drops the accelerator marks so that a label such as "&Code" reads "Code" in a check. A
    // doubled "&&" disappears as well.
    return label->text().remove(QLatin1Char('&')).trimmed();
}

} // namespace

TfrmPgIdenDocsEdit::TfrmPgIdenDocsEdit(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmPgIdenDocsEdit"));
    setWindowTitle(QStringLiteral("Коды удостоверяющих документов"));
    QWidget* panel = PageBuilder::GridPanel(pnBody, QStringLiteral("IdentDocPanel"));
    // The cast is unchecked: it holds as long as GridPanel gives the panel a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    edDocId = PageBuilder::TextEdit(panel, QStringLiteral("edDocId"), QStringLiteral("doc_id"), 254);
    // The caption takes the edit it belongs to, so in each row the edit has to be created first.
    lbDocId = PageBuilder::NamedCaption(panel, QStringLiteral("lbDocId"),
                                        QStringLiteral("Номер удостоверяющего документа"), edDocId);
    PageBuilder::PlaceRow(*grid, lbDocId, edDocId);
    // The designated initialisers must keep the order in which the option struct declares its
    // members, or the code does not compile.
    edIdType = PageBuilder::CodeEdit(panel, QStringLiteral("edIdType"), QStringLiteral("id_type"),
                                     {.length = 4,
                                      .codeField = QStringLiteral("partad_code"),
                                      .nameField = QStringLiteral("partad_name"),
                                      .dialogCaption = QStringLiteral("Коды удостоверяющего документа"),
                                      .notFound = QStringLiteral("Значение в справочнике не найдено"),
                                      .codeCaption = QStringLiteral("Код удостоверяющего документа")});
    edIdTypeStr = PageBuilder::NameEdit(panel, QStringLiteral("edIdTypeStr"), edIdType, 260);
    lbIdType = PageBuilder::NamedCaption(panel, QStringLiteral("lbIdType"), QStringLiteral("Код удостоверяющего документа"),
                                         edIdType);
    PageBuilder::PlaceRow(*grid, lbIdType, edIdType, edIdTypeStr);
    Narrative = PageBuilder::TextEdit(panel, QStringLiteral("Narrative"), QStringLiteral("narrative"), 254);
    lbNarrative =
        PageBuilder::NamedCaption(panel, QStringLiteral("lbNarrative"), QStringLiteral("Удостоверяющий документ"), Narrative);
    PageBuilder::PlaceRow(*grid, lbNarrative, Narrative);
    Body()->addWidget(panel);
    // The stretch takes up the spare height, keeping the rows together at the top.
    Body()->addStretch();
    MakeChoiceOnly(*edIdType, *this);
    // Leaving the number or the type declares the checks again.
    connect(edDocId, &QLineEdit::editingFinished, this, [this] {
        // During a batch check the checks are already in use, and without a data set there is
        // nothing to declare them for.
        if (!InBatchSyntaxCheck() && DataSource()->DataSet())
            RefreshChecks();
    });
    edIdType->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // Limited to leaving the field and closing the dialog; a change reported in any other
        // circumstance does not refresh the checks.
        if ((circumstances == ccOnExit || circumstances == ccAfterDialog) && !InBatchSyntaxCheck()
            && DataSource()->DataSet())
            RefreshChecks();
    };
    resize(620, 170);
    // Comes last, when the controls, captions and handlers are all in place.
    Prepare();
}

void TfrmPgIdenDocsEdit::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // Read anew on each call and before the code edit is initialised, which takes the version as
    // an argument.
    FDocVersion = OpenDocumentBlockFormat();
    // Links the three controls: edIdType holds the code, while edIdTypeStr and Narrative are
    // handed over with it. The field names and the column headings are parallel lists, so
    // partad_code goes with "Код" and both must be changed together.
    GetCodeEditUtil().InitializePartadCodeEdit(
        Checks(), *edIdType, PgIdenCaption(lbIdType), QStringLiteral("IDTP"), QStringLiteral("Коды удостоверяющего документа"),
        edIdTypeStr, {QStringLiteral("partad_code"), QStringLiteral("partad_name")},
        {QStringLiteral("Код"), QStringLiteral("Удостоверяющий документ")}, Narrative, FDocVersion, pctPartadCode, true);
    // The field name identifies the value to check and the caption names it for the user, so
    // renaming the label also renames it in the check.
    AddRequiredCheck(QStringLiteral("doc_id"), PgIdenCaption(lbDocId));
    AddRequiredCheck(QStringLiteral("id_type"), PgIdenCaption(lbIdType));
    // Marking concerns the visible edits, so a batch check skips it.
    if (!InBatchSyntaxCheck())
        MarkEdits();
}
