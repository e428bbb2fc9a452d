# Writes the source that records the slideshow player's SHA-256 (run after the player links).
# Rewritten only when the digest changes, so an unchanged player relinks nothing.
file(SHA256 "${PLAYER}" digest)
set(text "// Generated after kelvoshow-player links; do not edit.\nextern \"C\" const char* GlimmoraPlayerSha256() { return \"${digest}\"; }\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
