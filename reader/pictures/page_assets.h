// page_assets.h: the page's markup and its scripts joined, from
// reader/pictures/page/, as the build embeds them in the program.
#ifndef TARQUELLON_READER_PICTURES_PAGE_ASSETS_H_
#define TARQUELLON_READER_PICTURES_PAGE_ASSETS_H_

// The markup, with @@TITLE@@, @@FIGURES@@, @@DATA@@ and @@SCRIPT@@ where
// the page's own parts go.
extern const char kPageMarkup[];
extern const char kPageScript[];

#endif  // TARQUELLON_READER_PICTURES_PAGE_ASSETS_H_
