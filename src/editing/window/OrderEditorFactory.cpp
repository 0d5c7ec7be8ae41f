#include "editing/window/OrderEditorFactory.h"

#include "core/data/PooledQuery.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "core/settings/ParamStores.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/DocumentPreview.h"
#include "editing/window/OrderViewList.h"
#include "editing/window/PageNotFoundView.h"

#include <QRegularExpression>

namespace {

// The order types of transit documents and credit deals whose pages depend on
// the format version of the document.
const QStringList& VersionedOrderTypes()
{
    static const QStringList types{
        QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("4RESTR08"),
        QStringLiteral("2200"),     QStringLiteral("2204"),     QStringLiteral("CRDDEAL"),
        QStringLiteral("5RESTR10"), QStringLiteral("5RESTR20"), QStringLiteral("4RESTR39"),
    };
    return types;
}

// The conditions on the descriptor row that choose the pages of the document.
QString DescriptorRowCondition(int DocID, TDocType kind)
{
    // Each part starts with " and" because the text is pasted behind an existing where clause, in
    // which o is the descriptor table and ow is order_views.
    QString condition;
    if (kind == dtTranzit)
        condition = QStringLiteral(" and o.IS_CURRENT = 'Y'");
    // The two dtRepozit2 kinds always go by version, while transit documents and credit deals do
    // so only for the listed types. A dtTranzit document of type "2200" therefore gets both
    // conditions, and one of an unlisted type gets IS_CURRENT alone.
    bool byVersion = kind == dtRepozit2 || kind == dtRepozit2Pattern;
    if (!byVersion && (kind == dtTranzit || kind == dtCrdDead))
        byVersion = VersionedOrderTypes().contains(GetOrderTypeId(DocID), Qt::CaseInsensitive);
    if (byVersion)
        condition += QStringLiteral(" and ow.doc_version_id = o.doc_version_id");
    return condition;
}

// The descriptor table name comes from the document model's own table of
// kinds; it is checked all the same before it becomes part of a statement.
const QString& CheckedTableName(const QString& name)
{
    // A table name cannot be bound as a parameter, so it is inserted as text. A name with a dot, a
    // space or a leading digit raises.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw Exception(QStringLiteral("Недопустимое имя таблицы-дескриптора \"%1\"").arg(name));
    return name;
}

} // namespace

TOrderEditorFactory::TOrderEditorFactory() = default;
TOrderEditorFactory::~TOrderEditorFactory() = default;

void TOrderEditorFactory::RegisterEditor(const QString& UID, const TOrderViewClass& EditorClass)
{
    if (const TOrderViewClass* registered = FindEditor(UID)) {
        LogMsgWarning(QStringLiteral("Попытка двойной регистрации OrderView с UID = %1\rНовый класс %2, ранее "
                                     "зарегистрированный %3")
                          .arg(UID, EditorClass.ClassName, registered->ClassName));
        return;
    }
    if (!EditorClass.IsSet())
        throw EAssertionFailed(QStringLiteral("Класс закладки \"%1\" не задан").arg(UID));
    FEditors.emplace_back(UID, EditorClass);
}

// The answer points into the vector of entries, so it must not be kept across a later
// RegisterEditor, which may move them.
const TOrderViewClass* TOrderEditorFactory::FindEditor(const QString& UID) const
{
    for (const auto& [uid, editorClass] : FEditors)
        if (uid.compare(UID, Qt::CaseInsensitive) == 0)
            return &editorClass;
    return nullptr;
}

QStringList TOrderEditorFactory::RegisteredEditors() const
{
    QStringList uids;
    for (const auto& [uid, editorClass] : FEditors)
        uids << uid;
    return uids;
}

std::unique_ptr<TOrderViewList> TOrderEditorFactory::GetOrderViewList(int DocID) const
{
    const QString table = CheckedTableName(GetDocDescriptorTable(DocID));
    const QString condition = DescriptorRowCondition(DocID, GetDocType(DocID));
    TPooledQuery pooled;
    const QString sql = QStringLiteral(" Select ow.editor_uid  from order_descriptors od, order_views ow, %1 o "
                                       " where o.doc_id = :P0    and od.order_desc_id = o.order_desc_id "
                                       "   and od.order_desc_id = ow.order_desc_id  %2 order by ow.page_number")
                            .arg(table, condition);
    TKVBQuery& query = pooled.Open(sql, {DocID});
    // Null means that the query gave no rows. A list that is not null can still be empty, when
    // every class declined the document.
    if (query.IsEmpty())
        return nullptr;
    auto list = std::make_unique<TOrderViewList>();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString uid = query.FBNS(QStringLiteral("editor_uid"));
        const TOrderViewClass* editorClass = FindEditor(uid);
        if (!editorClass) {
            auto* page = new TfrmPageNotFoundView();
            page->setObjectName(QStringLiteral("frmPageNotFondView%1").arg(list->Count()));
            page->NotFondPageName = uid;
            page->UID = uid;
            list->Add(page);
            continue;
        }
        // A class without the question is shown for every document. It is asked before Create, so
        // a declined page is never built.
        if (editorClass->VisibleForThisDoc && !editorClass->VisibleForThisDoc(DocID))
            continue;
        TfrmBaseOrderView* page = editorClass->Create();
        // The page carries the identifier as the database row spells it, not as it was registered.
        // FindEditor ignores letter case, but TOrderViewList compares exactly, so siblings find
        // the page only by the row's spelling.
        page->UID = uid;
        list->Add(page);
    }
    return list;
}

int TOrderEditorFactory::GetOrderDescrID(const QString& order_type_id) const
{
    return GetActiveOrderDescId(order_type_id);
}

void TOrderEditorFactory::ShowPreview(int docId, QObject* host)
{
    auto* hostWidget = qobject_cast<QWidget*>(host);
    if (!hostWidget)
        return;
    const TDocType kind = GetDocType(docId);
    if (kind != dtOrder && kind != dtOLAdvice && kind != dtOLCorpActions)
        return;
    std::unique_ptr<TOrderViewList> list;
    try {
        list = GetOrderViewList(docId);
    } catch (const std::exception&) {
        // A document whose pages cannot be made has no preview.
        return;
    }
    if (!list)
        return;
    // The first page of an order is its header; the body is the second.
    const int shownIndex = kind == dtOrder ? 1 : 0;
    // The list holds bare pointers, so the pages are taken into owners here; those not shown are
    // then freed on every way out. An order with one page has shownIndex 1 and size 1, and shows
    // nothing.
    std::vector<std::unique_ptr<TfrmBaseOrderView>> pages;
    for (TfrmBaseOrderView* page : *list)
        pages.emplace_back(page);
    if (shownIndex >= int(pages.size()))
        return;
    TfrmBaseOrderView* page = pages[size_t(shownIndex)].get();
    page->setObjectName(page->objectName() + QLatin1Char('1'));
    // The page gets a bare pointer to the parameters, so they are set before OpenBodyOrder and
    // then handed to the preview together with the page, to outlive this call.
    auto params = std::make_unique<TParamStore>();
    params->SetPBNI(QStringLiteral("DOCID"), docId);
    page->DocParamStore = params.get();
    page->OpenBodyOrder(docId);
    auto* preview = new TDocumentPreview(hostWidget, pages[size_t(shownIndex)].release(), std::move(params));
    // Kinds other than dtOrder leave the type empty. The isEmpty test is needed because contains()
    // answers true for an empty text.
    const QString orderType = kind == dtOrder ? GetOrderTypeId(docId) : QString();
    if (!orderType.isEmpty() && QStringLiteral("05;06").contains(orderType))
        preview->ShowAnketForm();
}

TOrderEditorFactory& OrderEditorFactoryRegistry()
{
    // Built on the first call, so start-up code may register pages from any unit, whatever the
    // order of initialisation.
    static TOrderEditorFactory registry;
    return registry;
}
