#pragma once

// The process heap in huge pages for a program's start: on machines where every fresh 4 KB page
// costs a fault of several microseconds, a start that builds its windows, fonts and folder
// lists touches thousands of them.

namespace win32 {

// Reserves the heap's next stretch at once and asks for huge pages on it, and keeps freed memory
// at the heap's top instead of handing it back page by page. Called first thing in main(),
// before the heap grows; a heap that does not grow by brk (a sanitizer's, say) is left as it is.
void BackHeapWithHugePages();

// Serves blocks below 32 MiB from the heap and keeps up to 128 MiB of it free, instead of mapping
// each large block and returning it when freed: for work that allocates and frees storage of the
// same sizes again and again (textures of a software renderer), which would otherwise fault in
// every page of it each time. Any time, any heap; once is enough.
void KeepLargeBlocksInHeap();

} // namespace win32
