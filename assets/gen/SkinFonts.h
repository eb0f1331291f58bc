#pragma once
// The six skin fonts and the toolkit's font, drawn from the font files of a
// folder (DejaVu) plus a small pixel font of our own for the tiniest size.
#include <string>
#include <vector>

#include "assets/gen/FontImage.h"

namespace art {

// The skin fonts in the order Std, StdBig, Small, Mini, Big, Bigger, at the
// cell widths and advances the tracker loads them with. The pattern fonts
// (all but Std) draw "$" as the empty-field mark and "*+," as the note-off bar.
bool BuildSkinFonts(const std::string& fontDir, std::vector<FontImage>* fonts, std::string* error);

// The toolkit's font: a 24-bit strip 16 pixels wide of 224 square cells
// (characters 32 .. 255), white ink on black, as an encoded TGA file.
bool BuildToolkitFont(const std::string& fontDir, std::vector<uint8_t>* tga, std::string* error);

// The licence notice of the outline fonts, CR LF lines; it goes into every
// archive and folder that holds pictures drawn from them.
extern const char* const kFontLicence;
extern const char* const kSkinLicenceEntry;  // "skin\Fonts\License.txt"

// File names of the outline fonts used, for messages.
extern const char* const kMonoFontFile;
extern const char* const kMonoBoldFontFile;
extern const char* const kSansFontFile;

}  // namespace art
