#pragma once

// The fields of the other depository's orders 301 to 304 that the elements of
// their XML fill (xmlpath_rel_field): each descriptor's rows are replaced by
// the rows of version 51; 304 gets a copy of the rows of 303.
void FillDepositoryOrderXmlPathMaps();
