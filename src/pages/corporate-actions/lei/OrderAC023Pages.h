#pragma once

class IPageRules;
class TOrderEditorFactory;
struct TPageDescription;

// The page of the LEI verification request ("AC023_1"), described by data.
TPageDescription OrderAC023Description();
const IPageRules& OrderAC023PageRules();
// Registers the request's page at start.
void RegisterIdentVerifPages();
void RegisterOrderAC023Pages(TOrderEditorFactory& registry);
