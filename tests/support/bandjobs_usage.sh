# The usage screen of bandjobs, one line an element, for the tests that compare it: as written
# into a file (CR LF) and as a terminal shows it.
bandjobs_usage=(
  'BANDJOBS creates batchfiles for running a POV-Ray script on multiple'
  'computers.'
  'USAGE: BANDJOBS scenefile[.pov] [switches string]'
  '       Default switches are : POVRAY -p -a -v +d0'
  'To specify where to send the output files, SET GLUE=directory.'
  'To specify where to get the data file, SET SCENE=directory.'
)
