// A lesson's handout as a PDF, drawn with cairo's PDF surface and laid out with Pango.
#pragma once

#include <string>

#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

/// The handout on A4 pages: per module, from a new page on, its number and title, its picture
/// across the text width, its description and its notes; text that does not fit continues on
/// the next page, and every page shows the lesson's name and its page number. The text is real
/// text in the system's Chinese fonts, embedded as subsets. Any thread may call it. Throws
/// std::runtime_error when a picture is not a readable PNG or cairo fails.
std::string handout_pdf(const Handout& handout);

}  // namespace lumifa::shell::gtk
