// A small scene for trying a job: a chequered floor, three balls and a light.
camera { location <0, 2.5, -6> look_at <0, 0.8, 0> }
light_source { <-4, 8, -6> color rgb 1 }
light_source { <5, 4, -3> color rgb 0.4 }
background { color rgb <0.55, 0.7, 0.95> }
plane { y, 0 pigment { checker color rgb 0.1 color rgb 0.9 } finish { reflection 0.15 } }
sphere { <-1.6, 0.8, 0.5>, 0.8 pigment { color rgb <0.8, 0.15, 0.1> } finish { phong 0.8 } }
sphere { <0, 1, 1.5>, 1 pigment { color rgb <0.1, 0.6, 0.2> } finish { reflection 0.3 } }
sphere { <1.7, 0.6, 0>, 0.6 pigment { color rgb <0.15, 0.25, 0.8> } finish { phong 0.6 } }
