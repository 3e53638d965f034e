# The version of the host's nlohmann-json headers (they do not depend on the
# target system).
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
