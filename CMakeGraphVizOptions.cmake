# What `cmake --graphviz` draws (doc/ARCHITECTURE.md): the program's libraries and programs and
# the links between them, which are the layers' rules; no system library, tests or benchmarks.
set(GRAPHVIZ_GRAPH_NAME "Tolvek Digitizer layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "tolvek-.*bench.*" "tolvek-.*tests" "tolvek-example.*" "tolvek-extraction-shots"
  "tolvek-felt.*" "tolvek-displayfree" "tolvek-ui")
