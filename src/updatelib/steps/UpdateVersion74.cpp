// Version 74: format 5 of the crediting and debiting orders. Orders 35, 35/1
// and 37 (body order35) and 36, 38 and 38/1 (body order36) get descriptors 150
// to 155, copied from their format-4 descriptors and pointed at the pages,
// template and texts of format 5, which carry the client's name, BIC and account.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/Order06PrintSql.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// One new descriptor: id is the row to create, source the format-4 descriptor whose settings it
// takes, and newPage the page that replaces oldPage in the copy.
struct Format5Descriptor {
    int id;
    const char* orderType;
    int source;
    const char* oldPage;
    const char* newPage;
};

// Three descriptors over one body table that share a print form, an XML template and three texts.
// Their ids must be consecutive and ascending, because registerGroup hands only the first and the
// last to MoveSqlLinks.
struct Format5Group {
    const char* bodyTable;
    int printForm;
    const char* templateName;
    Format5Descriptor descriptors[3];
    // New text id, the id it replaces.
    const char* texts[3][2];
};

// The replaced text ids are spelled out because they follow no single rule: XML35_v5 replaces
// XML35_v3, but report35_5 replaces report35_4. Orders 38 and 38/1 share the page 38_5 yet copy
// from different descriptors, 137 and 138.
const Format5Group kGroups[] = {
    {"order35",
     63,
     "MF035",
     {{150, "35", 133, "35_4", "35_5"}, {151, "35/1", 135, "351_4", "351_5"}, {152, "37", 134, "37_4", "37_5"}},
     {{"XML35_v5", "XML35_v3"}, {"report35_5", "report35_4"}, {"copy35_5", "copy35_4"}}},
    {"order36",
     64,
     "MF036",
     {{153, "36", 136, "36_4", "36_5"}, {154, "38", 137, "38_4", "38_5"}, {155, "38/1", 138, "38_4", "38_5"}},
     {{"xml36_v5", "xml36_v2"}, {"report36_5", "report36_4"}, {"copy36_5", "copy36_4"}}},
};

QString v74Resource(const QString& file)
{
    return LoadScriptResource(QStringLiteral("steps/v74/") + file).trimmed();
}

void registerGroup(const Format5Group& g)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(g.printForm), QString());
    const QString active = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true);
    for (const Format5Descriptor& d : g.descriptors) {
        // Each arg call fills the lowest markers still open, so the calls must keep the order of
        // the values: descriptor 150 becomes (150, '35', 'order35', -1, 63, -1, flag). The XML
        // template stays -1 here because its row is stored further down.
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                             "print_form_id, xml_template_id, isactive) values (%1, %2, %3, -1, %4, -1, %5)")
                                  .arg(d.id)
                                  .arg(StepLiteral(d.orderType), StepLiteral(g.bodyTable))
                                  .arg(g.printForm)
                                  .arg(active),
                              QString());
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, %2, 'Y')")
                                  .arg(d.id)
                                  .arg(g.printForm),
                              QString());
    }
    // The copies start from empty, so a repeated run gives the same settings.
    for (const Format5Descriptor& d : g.descriptors)
        DeleteOrderDescriptorSettings(d.id);
    for (const Format5Descriptor& d : g.descriptors)
        CopyOrderDescriptorSettings(d.source, d.id);
    // Only the new id is passed, so the rename is asked for the copy and not for the format-4
    // source.
    for (const Format5Descriptor& d : g.descriptors)
        RenameOrderPage(d.id, QString::fromLatin1(d.oldPage), QString::fromLatin1(d.newPage));

    const QString name = QString::fromLatin1(g.templateName);
    const QString text = v74Resource(name + QStringLiteral(".xml"));
    // Name and text go into one arg call, so a percent sign followed by a digit inside the XML is
    // not taken for a marker. If version 5 is already stored, its text is replaced.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values (%1, %2, 5, '5')")
                              .arg(StepLiteral(name), StepLiteral(text)),
                          QStringLiteral("update xml_templates set xml_template = %2 where xml_template_name = %1 and "
                                         "xml_template_version = 5")
                              .arg(StepLiteral(name), StepLiteral(text)));
    for (const Format5Descriptor& d : g.descriptors)
        SetDescriptorXmlTemplateByXmlVersion(name, QStringLiteral("5"), d.id);

    const int first = g.descriptors[0].id;
    const int last = g.descriptors[2].id;
    for (const auto& [newId, oldId] : g.texts) {
        const QString id = QString::fromLatin1(newId);
        // simplified() turns each run of whitespace, line breaks included, into one blank. A
        // script must therefore hold no "--" comment, which would swallow the rest, and no literal
        // whose spacing matters.
        UpsertSqlText(id, v74Resource(id + QStringLiteral(".sql")).simplified());
        MoveSqlLinks(id, QString::fromLatin1(oldId), first, last);
    }
}

} // namespace

ZELT_VERSION_STEP(74)
{
    SetSchemaVersion(QStringLiteral("74"), true);
    // The print text of order 06 as version 71 stores it.
    RewriteOrder06PrintSql();

    // Runs before the groups are registered, so the sources 133 and 136 to 138 have no FULL_NAME
    // check left when their settings are copied. The new ids are listed too, for rows already
    // there. Orders 35/1 and 37 (135, 134, 151, 152) are left alone.
    for (int desc : {136, 137, 138, 153, 154, 155, 133, 150})
        ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = %1 and field_name = 'FULL_NAME'").arg(desc));

    for (const char* table : {"order35", "order36"}) {
        AddColumn(QString::fromLatin1(table), QStringLiteral("client_name varchar(254)"));
        AddColumn(QString::fromLatin1(table), QStringLiteral("client_bic varchar(11)"));
        AddColumn(QString::fromLatin1(table), QStringLiteral("client_acc varchar(35)"));
    }
    for (const Format5Group& g : kGroups)
        registerGroup(g);
}
