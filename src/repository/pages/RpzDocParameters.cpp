/*
 * Shows the exchange parameters of a document from one joined row and saves them by two routes:
 * the batch query writes repozit_docs, while a changed outgoing number goes to documents by a
 * statement of its own. OpenBodyOrder reads the row and publishes msgAction, which other frames
 * read, so this frame has to open before them. The checks of the referenced document wait for
 * OnAfterDocumentOpened, because they depend on the master agreement number in the deal contents
 * frame. SyntaxCheck adds a search for the outgoing number among other documents.
 */
#include "repository/pages/RpzDocParameters.h"

#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "repository/pages/QuestionnaireLookups.h"
#include "repository/pages/QuestionnaireRules.h"
#include "repository/pages/RpzDealContents.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The left joins keep the row when the order descriptor, the document version or the schema is
// missing; order_type_id or version is then null. The join to documents is an inner one, so
// without a row there the result is empty.
const QString kParametersSql = QStringLiteral(
    "select r.*, d.doc_num, d.doc_date, od.order_type_id, x.version from repozit_docs r "
    "join documents d on d.doc_id = r.doc_id "
    "left join order_descriptors od on od.order_desc_id = r.order_desc_id "
    "left join doc_versions dv on dv.doc_version_id = r.doc_version_id "
    "left join xml_schemas x on x.xml_schema_id = dv.xml_schema_id "
    "where r.doc_id = :DocID");

// Returned by value, so the sender and the receiver each get a description of their own, and a
// change to one would not reach the other.
PageBuilder::TCodeLookup RepozitClientLookup()
{
    PageBuilder::TCodeLookup lookup;
    lookup.length = 12;
    lookup.codeField = QStringLiteral("code");
    lookup.nameField = QStringLiteral("short_name");
    lookup.dialogCaption = QStringLiteral("Клиенты Репозитария");
    lookup.sql = QStringLiteral("select code, short_name from v_repozit_client order by code");
    return lookup;
}

// The dictionary's entries into the list: each shows the code and its value and stores the code.
void FillFromDictionary(TDBComboBox& combo, const QString& dictId, bool emptyFirst)
{
    // Both lists must grow together, since an entry's position in one picks the string to store
    // from the other. With emptyFirst the codes A and B give the values empty, A, B.
    QStringList items;
    QStringList values;
    if (emptyFirst) {
        items << QString();
        values << QString();
    }
    for (const auto& [code, shown] : RepozitDictEntries(dictId)) {
        items << shown;
        values << code;
    }
    // Needed when the frame is opened again, as adding items keeps the old ones.
    combo.clear();
    combo.addItems(items);
    combo.Values = values;
    combo.DataChange();
}

} // namespace

TrpzFrameDocParameters::TrpzFrameDocParameters(QWidget* parent) : TrpzFrameBase(parent)
{
    using namespace PageBuilder;
    SetCaption(QStringLiteral("Параметры документа"));
    auto* grid = new QGridLayout();
    BodyLayout()->addLayout(grid);
    SenderCodeEdit = CodeEdit(BodyPanel, QStringLiteral("SenderCodeEdit"), QStringLiteral("msgSender"),
                              RepozitClientLookup());
    // The name edit is tied to the code edit and not to a field of the row, so the code edit has
    // to be created first.
    SenderEdit = NameEdit(BodyPanel, QStringLiteral("SenderEdit"), SenderCodeEdit);
    GridRow(*grid, QStringLiteral("Отправитель"), SenderCodeEdit, SenderEdit);
    ReceiverCodeEdit = CodeEdit(BodyPanel, QStringLiteral("ReceiverCodeEdit"), QStringLiteral("msgReceiver"),
                                RepozitClientLookup());
    ReceiverEdit = NameEdit(BodyPanel, QStringLiteral("ReceiverEdit"), ReceiverCodeEdit);
    GridRow(*grid, QStringLiteral("Получатель"), ReceiverCodeEdit, ReceiverEdit);
    DocumentOutNumberEdit = TextEdit(BodyPanel, QStringLiteral("DocumentOutNumberEdit"), QStringLiteral("doc_num"), 35);
    GridRow(*grid, QStringLiteral("Исх. № Анкеты"), DocumentOutNumberEdit);
    TCodeLookup forms;
    forms.length = 12;
    forms.codeField = QStringLiteral("order_type_id");
    forms.nameField = QStringLiteral("order_name");
    forms.dialogCaption = QStringLiteral("Формы документов");
    forms.sql = QStringLiteral("select order_type_id, order_name from order_codes where doc_type = 'REPOZIT' "
                               "order by order_type_id");
    DocumentFormCodeEdit = CodeEdit(BodyPanel, QStringLiteral("DocumentFormCodeEdit"), QStringLiteral("order_type_id"),
                                    forms);
    DocumentFormEdit = NameEdit(BodyPanel, QStringLiteral("DocumentFormEdit"), DocumentFormCodeEdit);
    GridRow(*grid, QStringLiteral("Форма документа"), DocumentFormCodeEdit, DocumentFormEdit);
    ActionComboBox = ComboBox(BodyPanel, QStringLiteral("ActionComboBox"), QStringLiteral("msgAction"), {});
    GridRow(*grid, QStringLiteral("Назначение"), ActionComboBox);
    FileDateEdit = DateEdit(BodyPanel, QStringLiteral("FileDateEdit"), QStringLiteral("doc_date"));
    GridRow(*grid, QStringLiteral("Дата подачи Анкеты"), FileDateEdit);
    VersionEdit = TextEdit(BodyPanel, QStringLiteral("VersionEdit"), QStringLiteral("version"));
    GridRow(*grid, QStringLiteral("Версия"), VersionEdit);

    // The caption and the reference fields share one container, so that
    // SetReferencedDocumentChecks can hide them in one step and measure the height they take
    // together.
    m_referenceBlock = new QWidget(BodyPanel);
    m_referenceBlock->setObjectName(QStringLiteral("ReferenceBlock"));
    auto* referenceLayout = new QVBoxLayout(m_referenceBlock);
    referenceLayout->setContentsMargins(0, 0, 0, 0);
    gbReferencedDocument = GroupCaption(m_referenceBlock, QStringLiteral("Связанный документ"));
    gbReferencedDocument->setObjectName(QStringLiteral("gbReferencedDocument"));
    referenceLayout->addWidget(gbReferencedDocument);
    auto* refGrid = new QGridLayout();
    referenceLayout->addLayout(refGrid);
    ReferencedDocumentNumberEdit =
        TextEdit(m_referenceBlock, QStringLiteral("ReferencedDocumentNumberEdit"), QStringLiteral("ref_doc_num"), 35);
    GridRow(*refGrid, QStringLiteral("Номер связанного документа"), ReferencedDocumentNumberEdit);
    ReferencedDocumentDateEdit =
        DateEdit(m_referenceBlock, QStringLiteral("ReferencedDocumentDateEdit"), QStringLiteral("ref_doc_date"));
    GridRow(*refGrid, QStringLiteral("Дата связанного документа"), ReferencedDocumentDateEdit);
    ReferencedDocumentActionComboBox = ComboBox(m_referenceBlock, QStringLiteral("ReferencedDocumentActionComboBox"),
                                                QStringLiteral("ref_msg_action"), {});
    GridRow(*refGrid, QStringLiteral("Назначение связанного документа"), ReferencedDocumentActionComboBox);
    BodyLayout()->addWidget(m_referenceBlock);

    // Whether anyone listens is tested at the time of the change, so a listener can be attached
    // after construction.
    auto referenceChanged = [this] {
        if (OnReferencedDocumentRequisitesChanged)
            OnReferencedDocumentRequisitesChanged(this);
    };
    // The signal also comes when code sets the text, so a listener may be called while the row is
    // being loaded.
    connect(ReferencedDocumentNumberEdit, &QLineEdit::textChanged, this, referenceChanged);
    connect(ReferencedDocumentDateEdit, &QLineEdit::textChanged, this, referenceChanged);
    // The page runs this handler after all its frames have opened, which is when the deal contents
    // frame can be asked for its row.
    OnAfterDocumentOpened = [this](QObject* sender) { DocumentOpened(sender); };
}

TrpzFrameDocParameters::~TrpzFrameDocParameters() = default;

void TrpzFrameDocParameters::OpenBodyOrder()
{
    TrpzFrameBase::OpenBodyOrder();
    TKVBBatchQuery& q = query();
    // Closed before the statement is replaced, so that the frame can be opened more than once.
    q.Close();
    q.SetSQLText(kParametersSql);
    // The number and the date live in the document's row, written apart (UpdateEdit).
    q.SetUniqueTable(QStringLiteral("repozit_docs"));
    SetDocIDParam(q);
    OpenQuery(q);
    // Has to happen before later frames open: TrpzFrameDealContents uses the value for a new
    // contract row and for its checks.
    GetOpenDocParam().SetPBNS(QStringLiteral("msgAction"), q.FBNS(QStringLiteral("msgAction")));
    // The document's own purpose gets no blank entry, while the referenced one does, since a
    // document may refer to no other.
    FillFromDictionary(*ActionComboBox, QStringLiteral("action_et"), false);
    FillFromDictionary(*ReferencedDocumentActionComboBox, QStringLiteral("action_et"), true);
    SetDataSet(&q);
}

// The user fills in the sender, the receiver and the outgoing number; the other four fields are
// only shown. The filing date also comes from documents, but being read only it needs no
// counterpart to the separate update of the number in UpdateEdit. The reference fields get their
// checks in SetReferencedDocumentChecks.
void TrpzFrameDocParameters::SetChecks(TDataSet* DataSet)
{
    TrpzFrameBase::SetChecks(DataSet);
    AddCheck(QStringLiteral("msgSender"), QStringLiteral("Отправитель"), ctRequired);
    AddCheck(QStringLiteral("msgReceiver"), QStringLiteral("Получатель"), ctRequired);
    AddCheck(QStringLiteral("doc_num"), QStringLiteral("Исх. № Анкеты"), ctRequired);
    AddCheck(QStringLiteral("order_type_id"), QStringLiteral("Форма документа"), ctReadOnly);
    AddCheck(QStringLiteral("msgAction"), QStringLiteral("Назначение"), ctReadOnly);
    AddCheck(QStringLiteral("doc_date"), QStringLiteral("Дата подачи Анкеты"), ctReadOnly);
    AddCheck(QStringLiteral("version"), QStringLiteral("Версия"), ctReadOnly);
}

// Asks for the block's own hidden state. A test of visibility would also say no while the page
// around the block is not on screen yet.
bool TrpzFrameDocParameters::ReferenceShown() const
{
    return !m_referenceBlock->isHidden();
}

// The marking comes after the checks, because the marks show which fields are required or read
// only and have to reflect the new declarations.
void TrpzFrameDocParameters::DocumentOpened(QObject* sender)
{
    Q_UNUSED(sender);
    SetReferencedDocumentChecks();
    MarkEdits();
}

// Picks the behaviour of the reference fields from the purpose, the form, the presence of a deal
// contents frame, its master agreement number and the reference typed so far. The number and the
// date are taken from the controls and not from the row, so text not yet saved counts. The edits
// are not marked here; the caller does that, as DocumentOpened shows.
void TrpzFrameDocParameters::SetReferencedDocumentChecks()
{
    // Declared anew each time the reference changes.
    DeleteChecksOfFields({QStringLiteral("ref_doc_num"), QStringLiteral("ref_doc_date"), QStringLiteral("ref_msg_action")});
    // The purpose of the referenced document is read only whichever rule applies.
    AddCheck(QStringLiteral("ref_msg_action"), QStringLiteral("Назначение связанного документа"), ctReadOnly);
    const TKVBBatchQuery& q = query();
    // The deal contents frame among the page's frames, if any.
    TrpzFrameDealContents* contents = nullptr;
    // The frames of a page share one parent, and the search below it also finds descendants of
    // TrpzFrameDealContents. Without a parent or such a frame, contents stays null.
    if (QWidget* holder = parentWidget())
        contents = holder->findChild<TrpzFrameDealContents*>();
    // A deal contents frame whose query is closed still counts as present in the rule below, only
    // with an empty agreement number.
    const QString maId = contents && contents->query().Active() ? contents->query().FBNS(QStringLiteral("maId"))
                                                                 : QString();
    // The date's text is passed on only when it forms a valid date, so an incomplete entry counts
    // as no date.
    const TReferenceRule rule =
        ReferenceRule(q.FBNS(QStringLiteral("msgAction")), q.FBNS(QStringLiteral("order_type_id")), contents != nullptr,
                      maId, ReferencedDocumentNumberEdit->text(), ReferencedDocumentDateEdit->Date().isValid()
                                                                      ? ReferencedDocumentDateEdit->text()
                                                                      : QString());
    switch (rule) {
    case TReferenceRule::Nothing:
        break;
    case TReferenceRule::NumberRequired:
        AddCheck(QStringLiteral("ref_doc_num"), QStringLiteral("Номер связанного документа"), ctRequired);
        break;
    case TReferenceRule::FilledReadOnly:
        // The number carries two checks: it must be present, and it cannot be edited.
        AddCheck(QStringLiteral("ref_doc_num"), QStringLiteral("Номер связанного документа"), ctRequired);
        AddCheck(QStringLiteral("ref_doc_num"), QStringLiteral("Номер связанного документа"), ctReadOnly);
        AddCheck(QStringLiteral("ref_doc_date"), QStringLiteral("Дата связанного документа"), ctReadOnly);
        break;
    case TReferenceRule::Hidden:
        // Keeps a repeated call from shrinking the frame twice: with a block of 120 a frame of 400
        // becomes 280, and a second pass would make it 160.
        if (!m_referenceBlock->isHidden()) {
            const int height = m_referenceBlock->sizeHint().height();
            m_referenceBlock->hide();
            // The frame is shorter by what the block took.
            setMinimumHeight(0);
            // A widget cannot be resized below its minimum height, so that limit is lifted first.
            // The lower bound covers a block taller than the frame: 100 less 120 gives 0 and not a
            // negative height.
            resize(width(), std::max(0, this->height() - height));
        }
        break;
    }
}

// The search for a duplicate runs even when the base checks failed, so that the errors are
// reported together. An empty number is not searched for, as the required check on doc_num covers
// it. DocID is passed along so that the document does not collide with its own number.
bool TrpzFrameDocParameters::SyntaxCheck()
{
    bool passed = TrpzFrameBase::SyntaxCheck();
    const TKVBBatchQuery& q = query();
    if (q.Active() && !q.IsEmpty()) {
        const QString number = q.FBNS(QStringLiteral("doc_num"));
        if (!number.isEmpty() && RepozitNumberTaken(number, DocID())) {
            OrderSyntaxChecker().AddErrorInList(etError, DuplicateNumberError(number), kNoPage,
                                                DocumentOutNumberEdit);
            passed = false;
        }
    }
    return passed;
}

// The number is compared and written before the base method saves the queries, while the row still
// has its pending changes. A closed, read-only or empty query skips the number, but the base
// method is called all the same.
void TrpzFrameDocParameters::UpdateEdit()
{
    TKVBBatchQuery& q = query();
    if (q.Active() && q.LockType() != ltReadOnly && !q.IsEmpty()) {
        FixChanges();
        const QVariant number = q.FBNV(QStringLiteral("doc_num"), true);
        // A number read as 15 and changed to 16 causes one update; left at 15 it causes none.
        if (number != q.OriginalValue(QStringLiteral("doc_num"))) {
            TPooledQuery pooled;
            TKVBQuery& update = pooled.Query();
            // The frames of a page save in one transaction, and a number written over another
            // connection would stay outside its rollback, so the connection is set explicitly.
            update.SetConnection(ThreadDU().prior());
            update.Close();
            update.SetSQLText(QStringLiteral("update documents set doc_num = :num where doc_id = :id"));
            update.ParamByName(QStringLiteral("num")).Value = number;
            update.ParamByName(QStringLiteral("id")).Value = DocID();
            update.ExecSQL();
        }
    }
    TrpzFrameBase::UpdateEdit();
}
