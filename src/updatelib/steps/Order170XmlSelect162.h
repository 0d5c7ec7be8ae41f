#pragma once

// Order 170 of format 9 takes its XML from the select "xml170_9_162" and the
// seventh template "MF170" (descriptor 279); a repeated run changes nothing.
void SwitchOrder170ToXmlSelect162();
