// Version 135.5: the XML of order 36 in version 10.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"

// Stores version 10 of the order 36 template MF036, with no descriptor bound to it here.
ZELT_VERSION_STEP(135, 5)
{
    SetSchemaVersion(QStringLiteral("135.5"), true);
    // GF034 stands after the closing MF036 tag and is marked SIBLING, so it goes beside the
    // order's element and not inside it. PERSON_DOCS is limited to rows whose person_type is O.
    // Where tag= is given, the element is named by it: date_deal goes out as trad_dt and base_on
    // as based_on.
    StoreXmlTemplate(
        QStringLiteral("MF036"),
        QStringLiteral(
            "<MF036><#code_base_transactions><#name_base_transactions tag=narrative><#deponent_c><#dep_acc_c>"
            "<#sec_c><#section_id><#client_cod><#client_name><#client_bic><#client_acc><#reestr_cod>"
            "<#reestr_bic><#acc_type><#pr_jur_or_ind><#receiver_code><#recv_acc_c><#full_name><#person_bic>"
            "<#pr_client_code><#pr_client_name><#pr_client_bic><#pr_client_acc><#TEMPLATE name=PERSON_DOCS "
            "filter=\"person_type==O\" node=person_documents relationship=CHILD><#oper_date type=DATE>"
            "<#date_deal tag=trad_dt type=DATE><#deal_reference tag=trad_id><#need_cvit><#notif_reg>"
            "<#add_info><#base_on tag=based_on><#security_c><#security_q type=NUMBER><#sec_price "
            "type=NUMBER><#curr_code><#deponent_bic><#security_isin><#promise_ch><#TEMPLATE name=DOCUMENTS "
            "filter=\"order_doc_base_id!=\" node=documents relationship=CHILD></MF036><#TEMPLATE name=GF034 "
            "node=GF034 relationship=SIBLING>"),
        10, QStringLiteral("10"));
}
