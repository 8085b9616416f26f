// Text that looks like an SSML document but does not parse: what of it is spoken.
#pragma once

#include <string>
#include <string_view>

namespace front {

// True when the text, after leading white space, opens as a markup document: an XML declaration or a
// `speak` element ("<?xml", or "<speak" followed by white space, ">" or "/").
bool starts_as_ssml(std::string_view text);

// The text with its markup left out: every tag ("<" followed by a letter, "/", "?" or "!", up to the
// next ">" outside a quoted attribute value; one left open runs to the end of the text) is removed,
// and the five predefined entity references (&lt; &gt; &amp; &quot; &apos;) become their characters.
// Everything else, a lone "<" or "&" included, is kept as it is.
std::string strip_markup(std::string_view text);

}  // namespace front
