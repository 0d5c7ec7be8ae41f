// The issuer's additional information of an owner: the taxpayer category
// against the tax status, and the registered person's status shown only for
// someone who is not a legal entity.
#include "ownerlists/DornelAddInfoF.h"
#include "ownerlists/DornelTaxRules.h"

#include "core/data/KVBClientDataSet.h"
#include "editing/controls/DataSource.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// One row of the rule's table: the three codes given to the check, the expected verdict and, for a
// refusal, the tail of the message.
struct TCategoryCase
{
    const char* kind;
    const char* taxStatus;
    const char* category;
    bool suits;
    const char* errorEnd; // the error's end when it does not suit
};

TEST(DornelTaxRules, TheCategoryMustSuitTheKindAndTaxStatus)
{
    // With status "1" a legal entity may have category "7" or "1" but not "2", which suits status
    // "2". For "INDV" with status "2", "6" suits and "5" does not. The last three rows leave one
    // code blank each: nothing is refused then, not even category "9" for a blank kind.
    const TCategoryCase cases[] = {
        {"LEGL", "1", "7", true, ""},
        {"LEGL", "1", "1", true, ""},
        {"LEGL", "1", "2", false, "Налоговый резидент"},
        {"LEGL", "2", "2", true, ""},
        {"INDV", "2", "5", false, "Налоговый нерезидент"},
        {"INDV", "2", "6", true, ""},
        {"INDV", "", "5", true, ""},
        {"LEGL", "1", "", true, ""},
        {"", "1", "9", true, ""},
    };
    for (const TCategoryCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(QLatin1String(c.kind), QLatin1String(c.taxStatus),
                                                    QLatin1String(c.category))
                         .toStdString());
        EXPECT_EQ(DornelTaxCategorySuits(QLatin1String(c.kind), QLatin1String(c.taxStatus), QLatin1String(c.category)),
                  c.suits);
        // The text depends on the tax status alone: "1" ends it with the resident's wording, "2"
        // with the non-resident's. The ends are Cyrillic and need fromUtf8, while the codes are
        // plain ASCII.
        if (!c.suits)
            EXPECT_EQ(DornelTaxCategoryError(QLatin1String(c.taxStatus)),
                      QStringLiteral("Заполнение поля \"Категория налогоплательщика\" не соотвествует указанному "
                                     "\"Статусу налогоплательщика\" ") +
                          QString::fromUtf8(c.errorEnd));
    }
}

TEST(DornelAddInfoFrame, TheRegisteredPersonsStatusIsHiddenForALegalEntityOnly)
{
    TKVBClientDataSet row;
    // The frame's dataset gets these columns before it is bound. The kind is the one column the
    // test fills.
    for (const char* name : {"ol_shareholder_id", "individual_or_entity", "tax_status_code", "zq_tax_type",
                             "zq_pay_type", "zq_acc_type", "zq_own_status"}) {
        TFieldDef field;
        field.name = QLatin1String(name);
        field.type = ftString;
        field.size = 20;
        row.FieldDefs().push_back(field);
    }
    row.CreateDataSet();
    row.Append();
    row.Post();
    // Declared after the row, so the window and the frame it owns are destroyed before the dataset
    // the frame points to.
    QWidget window;
    auto* frame = new TFrameDornelAddInfoF(&window);
    frame->ds()->SetDataSet(&row);
    for (const char* kind : {"LEGL", "INDV", ""}) {
        SCOPED_TRACE(kind);
        // The same bound row is changed in place, so the panel has to follow an edit and not just
        // the first binding. An unknown (blank) kind shows it too.
        row.Edit();
        row.FieldByName(QStringLiteral("individual_or_entity")).SetValue(QLatin1String(kind));
        row.Post();
        // The window is not shown, so isVisible() would be false whatever the kind. isVisibleTo
        // tells whether the panel would appear if the window were.
        EXPECT_EQ(frame->pnlOwnStatusPrtd->isVisibleTo(&window), QLatin1String(kind) != QLatin1String("LEGL"));
    }
}

} // namespace
