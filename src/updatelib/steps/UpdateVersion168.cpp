// Version 168: the registrars' exchange format FCDR_17_02 (XML schema 44), a
// copy of FCDR_13_01 (schema 18) for every order format that has it: document
// versions, pages, print forms 304 and 306, print-form links and the registrar
// dictionaries. Every insert is guarded, so a second run adds nothing; the XSD
// is written again each time.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepResourceBlobs.h"

namespace {

// The registrar's own orders keep their older formats.
const char kExcludedDescriptors[] =
    "(select od.order_desc_id from order_descriptors od where od.order_type_id in ('4RESTR08', '4RESTR47', '4RESTR48'))";

// The row goes in first because the XSD and the description are both addressed by xml_schema_id
// 44. The guard looks at the id alone: a row 44 that is there already keeps its version and
// schema_type, while its DESCRIPTION is set again.
void addSchema44()
{
    ExecuteStatement(QStringLiteral("insert into XML_Schemas (xml_schema_id, version, schema_type) "
                                    "select 44, 'FCDR_17_02', 'PARTAD' "
                                    "where not exists (select 1 from XML_Schemas where xml_schema_id = 44)"));
    const QString resource = QStringLiteral("PARTADXSD_vFCDR_2017_02");
    LoadStepResourceToBlob(QStringLiteral("printforms/") + resource, QStringLiteral("XML_Schemas"),
                           QStringLiteral("XML_Schema"), QStringLiteral("xml_schema_id"), 44);
    ExecuteStatement(QStringLiteral("update XML_Schemas set DESCRIPTION = '%1' where xml_schema_id = 44").arg(resource));
}

// New ids follow the highest one, numbered in ascending descriptor order.
void addDocVersions()
{
    // row_number counts only the rows that pass the where clause, so the new ids have no gaps:
    // with a highest id of 500 and descriptors 12, 15 and 20, of which 15 already has schema 44,
    // 12 gets 501 and 20 gets 502. The distinct is needed because the guard does not see rows
    // added by this same statement: two schema 18 versions of one descriptor would give two new
    // ones.
    ExecuteStatement(QStringLiteral(
                         "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id)\n"
                         "select m.max_id + row_number() over (order by dv.order_desc_id), dv.order_desc_id, 44\n"
                         "from (select distinct order_desc_id from doc_versions where xml_schema_id = 18) dv\n"
                         "cross join (select coalesce(max(doc_version_id), 0) as max_id from doc_versions) m\n"
                         "where not exists (select 1 from doc_versions n where n.order_desc_id = dv.order_desc_id "
                         "and n.xml_schema_id = 44)\n"
                         "  and dv.order_desc_id not in %1")
                         .arg(QLatin1String(kExcludedDescriptors)));
}

void copyPages_v168()
{
    // The descriptor leads from a page's schema 18 version to the schema 44 one; a descriptor
    // without the latter drops out, so the exclusion list is not repeated here. An editor found on
    // several pages is copied once, with the lowest page_number, because the sort ends in that
    // column: pages 3 and 5 give 3.
    ExecuteStatement(QStringLiteral(
        "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id)\n"
        "select distinct on (ov.order_desc_id, ov.editor_uid, v44.doc_version_id)\n"
        "       ov.order_desc_id, ov.editor_uid, ov.page_number, v44.doc_version_id\n"
        "from order_views ov\n"
        "join doc_versions v18 on v18.doc_version_id = ov.doc_version_id and v18.xml_schema_id = 18\n"
        "join doc_versions v44 on v44.order_desc_id = v18.order_desc_id and v44.xml_schema_id = 44\n"
        "where ov.order_desc_id = v18.order_desc_id\n"
        "  and not exists (select 1 from order_views x where x.order_desc_id = ov.order_desc_id\n"
        "                  and x.editor_uid = ov.editor_uid and x.doc_version_id = v44.doc_version_id)\n"
        "order by ov.order_desc_id, ov.editor_uid, v44.doc_version_id, ov.page_number"));
}

// The columns are named: a print-form table with further columns still copies.
void copyPrintForms()
{
    // The offset of 200 turns 104 into 304 and 106 into 306. Either guard alone stops a copy: the
    // new name is taken, or the new id is. A source whose name lacks 13_01 meets itself in the
    // first guard and stays uncopied.
    ExecuteStatement(QStringLiteral(
        "insert into rpt_templates (print_form_id, rpt_template, description, css_template, print_form, version_cr,\n"
        "                           archived, rpt_filename, css_filename)\n"
        "select r.print_form_id + 200, r.rpt_template, r.description, r.css_template, replace(r.print_form, '13_01', '17_02'),\n"
        "       r.version_cr, r.archived, r.rpt_filename, r.css_filename\n"
        "from rpt_templates r\n"
        "where r.print_form_id in (104, 106)\n"
        "  and not exists (select 1 from rpt_templates n where n.print_form = replace(r.print_form, '13_01', '17_02'))\n"
        "  and not exists (select 1 from rpt_templates n where n.print_form_id = r.print_form_id + 200)"));
}

// A link is copied only to a print form that is there.
void copyPrintFormLinks()
{
    // The guard asks for any link of the schema 44 version, whatever its print form. Links to 304
    // and 306 can still come in together, since the statement sees the table as it was at its
    // start; a later run adds none to a descriptor that has one.
    ExecuteStatement(QStringLiteral(
                         "insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id)\n"
                         "select distinct r.order_desc_id, r.print_form_id + 200, r.isactive, r.caption, v44.doc_version_id\n"
                         "from rpt_rel_od r\n"
                         "join doc_versions v18 on v18.doc_version_id = r.doc_version_id and v18.xml_schema_id = 18\n"
                         "                     and v18.order_desc_id = r.order_desc_id\n"
                         "join doc_versions v44 on v44.order_desc_id = r.order_desc_id and v44.xml_schema_id = 44\n"
                         "join rpt_templates t on t.print_form_id = r.print_form_id + 200\n"
                         "where r.order_desc_id not in %1\n"
                         "  and not exists (select 1 from rpt_rel_od x where x.order_desc_id = r.order_desc_id\n"
                         "                  and x.doc_version_id = v44.doc_version_id)")
                         .arg(QLatin1String(kExcludedDescriptors)));
}

void copyRegistrarDictionaries()
{
    // The copies keep partad_dict_id, so only the version tells them from their source. The '#'
    // keeps id and code apart in the comparison: 1 with 23 gives 1#23, 12 with 3 gives 12#3.
    ExecuteStatement(QStringLiteral(
        "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, fixed_name,\n"
        "                          swift_code, swift_name, input_swift, base_price, base_agreem, base_kvb_code,\n"
        "                          base_unique_ord, display_order, in_use, schema_type, version)\n"
        "select p.partad_dict_id, p.kvb_code, p.partad_code, p.display_value, p.partad_name, p.fixed_name,\n"
        "       p.swift_code, p.swift_name, p.input_swift, p.base_price, p.base_agreem, p.base_kvb_code,\n"
        "       p.base_unique_ord, p.display_order, p.in_use, p.schema_type, 'FCDR_17_02'\n"
        "from partad_dicts p\n"
        "where p.version = 'FCDR_13_01'\n"
        "  and not exists (select 1 from partad_dicts n where n.version = 'FCDR_17_02'\n"
        "                  and n.partad_dict_id || '#' || n.kvb_code = p.partad_dict_id || '#' || p.kvb_code)"));
}

} // namespace

// The order matters: pages and links join the schema 44 rows of addDocVersions, and links also
// join the print forms, so run earlier they would find nothing to copy to. The dictionaries depend
// on none of the other copies.
ZELT_VERSION_STEP(168)
{
    SetSchemaVersion(QStringLiteral("168"), true);
    addSchema44();
    addDocVersions();
    copyPages_v168();
    copyPrintForms();
    copyPrintFormLinks();
    copyRegistrarDictionaries();
}
