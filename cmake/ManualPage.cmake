# One page of the manual, Markdown to HTML (cmake -P):
#
#   cmake -DCMARK=cmark-gfm -DINPUT=docs/page.md -DOUTPUT=manual/page.html -P ManualPage.cmake
#
# cmark-gfm makes the page's body with GitHub's tables, as the pages read on
# the project's site; here each heading gets the id GitHub gives it, links to
# another page (page.md, page.md#heading) lead to its HTML, and the body is
# framed as a page of its own with a way back to the index.
foreach(var CMARK INPUT OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManualPage.cmake needs -D${var}=")
  endif()
endforeach()

execute_process(COMMAND ${CMARK} --extension table --extension autolink ${INPUT}
  OUTPUT_VARIABLE body RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMARK} failed on ${INPUT}: ${errors}")
endif()

# The id of a heading as GitHub makes it: its text without tags and
# character references, in small letters, punctuation dropped, blanks as "-".
function(heading_id text out)
  string(REGEX REPLACE "<[^>]*>" "" text "${text}")
  string(REGEX REPLACE "&#?[A-Za-z0-9]+;" "" text "${text}")
  string(TOLOWER "${text}" text)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" text "${text}")
  string(REPLACE " " "-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
set(title "")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^<h([1-6])>(.*)</h[1-6]>$" "\\1" level "${heading}")
  string(REGEX REPLACE "^<h([1-6])>(.*)</h[1-6]>$" "\\2" text "${heading}")
  heading_id("${text}" id)
  string(REPLACE "${heading}" "<h${level} id=\"${id}\">${text}</h${level}>" body "${body}")
  if(title STREQUAL "" AND level STREQUAL "1")
    string(REGEX REPLACE "<[^>]*>" "" title "${text}")
  endif()
endforeach()
if(title STREQUAL "")
  message(FATAL_ERROR "${INPUT} has no heading '# ...' to name the page")
endif()

# Links between the pages: page.md and page.md#heading lead to page.html.
string(REGEX REPLACE "href=\"([^\":/#]+)\\.md#" "href=\"\\1.html#" body "${body}")
string(REGEX REPLACE "href=\"([^\":/#]+)\\.md\"" "href=\"\\1.html\"" body "${body}")

if(NOT title MATCHES "Ravenquay")
  string(APPEND title " - Ravenquay")
endif()

get_filename_component(name ${INPUT} NAME_WE)
if(name STREQUAL "index")
  set(nav "")
else()
  set(nav "<nav><a href=\"index.html\">Ravenquay manual</a></nav>\n")
endif()

file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: sans-serif; line-height: 1.45; max-width: 52em; margin: 1em auto; padding: 0 1em; color: #222; }
code, pre { font-family: monospace; background: #f3f3f3; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }
img { max-width: 100%; border: 1px solid #ccc; }
nav { margin-bottom: 1em; }
</style>
</head>
<body>
${nav}<main>
${body}</main>
</body>
</html>
")
