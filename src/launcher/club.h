#pragma once

// The club site's host, fixed when kelvora is built (CMake cache variable KELVORA_CLUB_HOST).
// One host serves the news pane, the patch page and the sign-up page.
#ifndef KELVORA_CLUB_HOST
#error "KELVORA_CLUB_HOST must be defined by the build"
#endif

#define CLUB_HOST KELVORA_CLUB_HOST
#define CLUB_PAGE(path) "http://" KELVORA_CLUB_HOST path
