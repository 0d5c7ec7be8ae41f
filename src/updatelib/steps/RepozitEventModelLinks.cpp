/*
 * Links an event model to the descriptors of an order type with a single insert from a select, so
 * the database finds both ids and nothing is read back here.
 */
#include "updatelib/steps/RepozitEventModelLinks.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

// The select has no join condition between models and descriptors: one model and three matching
// descriptors give three rows, less the pairs already stored. An order type without descriptors
// adds nothing.
void RelateEventModelToOrderType(const QString& eventModelCode, const QString& orderTypeId)
{
    ExecuteStatement(QStringLiteral("insert into rpz2_ref_events_model (events_model_id, order_desc_id) select em.id, "
                                    "od.order_desc_id from rpz2_events_model em, order_descriptors od where em.code = %1 and "
                                    "od.order_type_id = %2 and not exists (select 1 from rpz2_ref_events_model r where "
                                    "r.events_model_id = em.id and r.order_desc_id = od.order_desc_id)")
                         .arg(StepLiteral(eventModelCode), StepLiteral(orderTypeId)));
}
