#pragma once

#include <QString>

// Order 93, the change of depo account parameters: its body table, the
// dictionary of the parameters it can change, and the texts of its formats.

// Creates o93_change_params and order93 when missing and gives order_sec the
// parameter columns field_value and field_code (with its foreign key to the
// dictionary) when missing.
void CreateOrder93Tables();

// The copy statement of a format of order 93 (target body table, new document
// id, source body table, source document id); withSection adds section_co.
QString Order93CopySql(bool withSection);
