# The local node status client's readers of outside bytes: the HTTP response
# and the two JSON answer bodies.
tessal_fuzz_target(node_status_response
  SOURCES node_status_response.cpp
  LIBS tessal_node_status_internal)

tessal_fuzz_target(node_status_bodies
  SOURCES node_status_bodies.cpp
  LIBS tessal_node_status_internal nlohmann_json::nlohmann_json)
