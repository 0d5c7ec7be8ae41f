/*
 * Sets up the list of basket criteria and turns stored codes into the texts it shows. The
 * constructor declares the columns; SetDataSet then names the editor and the key field and hangs
 * display handlers on the issuer name, security name and rule fields. The name handlers take the
 * code from the row being shown and go through a cache kept per frame, so repainting the list does
 * not repeat directory lookups.
 */
#include "pages/orders-operations/Order18BASKCriteriaFrame.h"

#include "core/data/DataSet.h"
#include "editing/controls/DataSource.h"
#include "documents/reference/SecurityLookups.h"
#include "pages/orders-operations/Order18BASKCriterionForm.h"
#include "pages/orders-operations/Order18CollateralRules.h"

namespace {

const QString kKeyField_Order18BASKCriteria = QStringLiteral("order_markup_id");

// The name of the code through the cache: a code without a name is kept as
// one blank, so that it is asked once.
QString CachedName_Order18BASKCriteria(QHash<QString, QString>& cache, const QString& code,
                                       QString (*lookup)(const QString&))
{
    // Trimming makes "AB" and "AB " share one entry; a blank code is neither looked up nor stored.
    const QString key = code.trimmed();
    if (key.isEmpty())
        return QString();
    auto cached = cache.constFind(key);
    if (cached == cache.constEnd()) {
        const QString name = lookup(key);
        // The iterator is replaced by the one insert returns, so the line below reads the new
        // entry.
        cached = cache.insert(key, name.isEmpty() ? QStringLiteral(" ") : name);
    }
    return *cached;
}

} // namespace

TOrder18BASKCriteriaFrame::TOrder18BASKCriteriaFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("CriteriaFrame"));
    SetLabelCaption(QStringLiteral("Требования к ц/б корзины"));
    // The first argument is the field's name in the data set. The texts of issuer_name,
    // security_name and rule are supplied by the handlers attached in SetDataSet.
    AddColumn(QStringLiteral("priority"), QStringLiteral("Приоритет"), ftString, 8);
    AddColumn(QStringLiteral("security_type"), QStringLiteral("Вид ценной бумаги"), ftString, 8);
    AddColumn(QStringLiteral("issuer_code"), QStringLiteral("Код эмитента"), ftString, 10);
    AddColumn(QStringLiteral("issuer_name"), QStringLiteral("Наименование эмитента"), ftString, 14);
    AddColumn(QStringLiteral("issuer_country"), QStringLiteral("Страна эмитента"), ftString, 6);
    AddColumn(QStringLiteral("security_code"), QStringLiteral("Код ц/б"), ftString, 10);
    AddColumn(QStringLiteral("security_name"), QStringLiteral("Наименование ц/б"), ftString, 14);
    AddColumn(QStringLiteral("security_isin"), QStringLiteral("ISIN"), ftString, 10);
    AddColumn(QStringLiteral("nominal_cur"), QStringLiteral("Валюта номинала"), ftString, 6);
    AddColumn(QStringLiteral("rule"), QStringLiteral("Включение в корзину"), ftString, 8);
    AddColumn(QStringLiteral("discount"), QStringLiteral("Дисконт"), ftString, 6);
    AddColumn(QStringLiteral("price_types_priority"), QStringLiteral("Приоритет типа цены"), ftString, 0);
    // Eleven long captions: the list scrolls rather than cutting them.
    SetColumnsFitCaptions(true);
}

TOrder18BASKCriteriaFrame::~TOrder18BASKCriteriaFrame() = default;

void TOrder18BASKCriteriaFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder18BASKCriterionForm>());
    SetIDFieldName(kKeyField_Order18BASKCriteria);
    // Unbinding ends here; the editor class and the key field are set either way.
    if (!DataSet)
        return;
    // The names are expressions of the rows' statement: shown, never written.
    if (TField* issuer = DataSet->FindField(QStringLiteral("issuer_name")))
        issuer->OnGetText = [this](const TField& field, bool) {
            // The code comes from the field's own data set, so the name belongs to the row that is
            // being drawn.
            return IssuerName(field.DataSet().FieldByName(QStringLiteral("issuer_code")).AsString());
        };
    if (TField* security = DataSet->FindField(QStringLiteral("security_name")))
        security->OnGetText = [this](const TField& field, bool) {
            return SecurityName(field.DataSet().FieldByName(QStringLiteral("security_code")).AsString());
        };
    if (TField* rule = DataSet->FindField(QStringLiteral("rule")))
        rule->OnGetText = [](const TField& field, bool displayText) {
            // Only the display gets the wording; a request for the raw text still receives the
            // stored code.
            return displayText ? Order18RuleText(field.AsString()) : field.AsString();
        };
}

void TOrder18BASKCriteriaFrame::FillOtherFields()
{
    // "Y" is the value that the editor's radio group pairs with "Включить". A data set must be
    // bound by now, as it is used without a test.
    ds()->DataSet()->FieldByName(QStringLiteral("rule")).SetAsString(QStringLiteral("Y"));
}

QString TOrder18BASKCriteriaFrame::IssuerName(const QString& code)
{
    // Entries are not dropped while the frame lives, so a name changed in the directory shows up
    // only in a new frame. Issuers and securities have separate caches because the same code could
    // occur in both.
    return CachedName_Order18BASKCriteria(FIssuerList, code, &GetIssuerShortName);
}

QString TOrder18BASKCriteriaFrame::SecurityName(const QString& code)
{
    return CachedName_Order18BASKCriteria(FSecurityList, code, &GetSecurityShortName);
}
